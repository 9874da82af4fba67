/*
 * Claims a unique folder in the constructor and deletes the whole tree in the destructor.
 */
#include "support/TempDir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace support {

TempDir::TempDir(std::string_view purpose) {
    // Must be writable: mkdtemp replaces the X's in place.
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("slowshot-" + std::string(purpose) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make the temporary folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
}

TempDir::~TempDir() {
    // Keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace support
