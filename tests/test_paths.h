// The folders a test reads from: the program folder the build writes (the
// programs and the sample data) and the source tree. They are defined in one
// file of their own, so that no other test file's compile depends on where the
// tree happens to be checked out.
#pragma once

#include <string>

namespace tessaly_test {
const std::string& BinDir();
const std::string& SourceDir();
}  // namespace tessaly_test

#define TESSALY_BIN_DIR (::tessaly_test::BinDir())
#define TESSALY_SOURCE_DIR (::tessaly_test::SourceDir())
