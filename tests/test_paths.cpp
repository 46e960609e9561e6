/*
 * Returns the build's binary and source directories from compile-time macros as static strings.
 */
#include "test_paths.h"

namespace tessaly_test {
const std::string& BinDir() {
    static const std::string dir = TESSALY_BUILD_BIN_DIR;
    return dir;
}
const std::string& SourceDir() {
    static const std::string dir = TESSALY_BUILD_SOURCE_DIR;
    return dir;
}
}  // namespace tessaly_test
