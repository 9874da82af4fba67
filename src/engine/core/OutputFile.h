// Writes a file the user asked for (a report, a picture) whole or not at all, and says why when it cannot.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Writes `bytes` to `path`. A regular file (or a new one) is written as `<path>.tmp`, flushed, closed and
/// renamed over `path`, so a failed write leaves the file as it was and no `.tmp` behind. Anything else
/// that exists (a device, a pipe, a symbolic link such as /dev/stdout) is written through in place, since
/// replacing it would replace the device or the link rather than write to it. Every step is checked, the
/// close included: a full disk fails here rather than leaving an empty file. Returns empty on success,
/// else what went wrong, naming the file.
std::string writeOutputFile(const std::string& path, std::string_view bytes);

}  // namespace engine
