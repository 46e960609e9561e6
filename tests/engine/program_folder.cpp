/*
 * Resolves the engine's file names against the executable's folder, and registers that resolver
 * during static initialisation, before a test body runs.
 */
#include "tests/engine/program_folder.h"

#include "engine/file.h"
#include "platform/platform.h"

#include <string>

namespace {

std::string InProgramFolder(const std::string& name) { return plat::ResolvePath(plat::ExecutableDir(), name); }

const bool g_programFolderRegistered = (RegisterTestProgramFolder(), true);

}  // namespace

void RegisterTestProgramFolder() { RegisterFolderPaths({InProgramFolder, nullptr, nullptr, nullptr}); }
