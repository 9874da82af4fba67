#include "engine/core/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string lastError() { return errno ? std::generic_category().message(errno) : "unknown error"; }

// Writes, flushes and closes `path`; returns what failed, or empty. The close is checked too: a buffered
// stream may only meet the full disk there. `opened` tells whether the file was opened (and so made).
std::string writeWhole(const std::string& path, std::string_view bytes, bool& opened) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    opened = f != nullptr;
    if (!f) return "cannot open '" + path + "': " + lastError();
    std::string problem;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0)
        problem = lastError();
    if (std::fclose(f) != 0 && problem.empty()) problem = lastError();
    return problem.empty() ? problem : "cannot write '" + path + "': " + problem;
}

}  // namespace

std::string writeOutputFile(const std::string& path, std::string_view bytes) {
    auto failed = [&path](const std::string& why) { return "cannot write '" + path + "': " + why; };
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    if (ec && status.type() != fs::file_type::not_found) return failed(ec.message());
    if (fs::is_directory(status)) return failed("it is a folder");
    bool opened = false;
    // A device, a pipe or a link (/dev/stdout) cannot be replaced by a renamed file: write through it. Its
    // own message names the file already.
    if (fs::exists(status) && !fs::is_regular_file(status)) return writeWhole(path, bytes, opened);
    std::string temporary = path + ".tmp";
    std::string problem = writeWhole(temporary, bytes, opened);
    if (problem.empty()) {
        fs::rename(temporary, path, ec);
        if (!ec) return {};
        problem = "cannot rename '" + temporary + "' over it: " + ec.message();
    }
    std::error_code ignored;
    if (opened) fs::remove(temporary, ignored);
    return failed(problem);
}

}  // namespace engine
