// The engine's log: one process-wide line sink with levels, and a capture that tests read back.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

/// Process-wide, like a platform log. Every line goes to stderr (when enabled), to the file sink (when
/// set) and to the capture (when one is active). Safe to call from any thread.
class Log {
public:
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    /// Lines reach stderr only at or above this level (default Warning; the app raises it for --quiet).
    static void setStderrLevel(LogLevel level);
    /// 1 MiB: about three hundred levels of lines.
    static constexpr std::uintmax_t kFileMaxBytes = std::uintmax_t{1} << 20;
    /// Appends every line to this file (the data folder's slowshot.log); empty path closes it. Past
    /// `maxBytes` the file becomes `<path>.1` (replacing the one before) and a fresh one starts, so the log
    /// never takes more than twice the bound; lines are never split. Tests pass a small bound.
    static void setFile(const std::string& path, std::uintmax_t maxBytes = kFileMaxBytes);
    /// Extra sink, e.g. the debug overlay; empty function removes it.
    static void setSink(std::function<void(const LogLine&)> sink);
};

/// While alive, records every line written. Used by tests: `LogCapture log; ...; log.contains("x")`.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<LogLine> lines() const;
    /// True when some captured line contains `fragment`.
    bool contains(std::string_view fragment) const;
    /// Number of captured lines that contain `fragment`.
    int count(std::string_view fragment) const;
    void clear();

private:
    friend class Log;
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace engine
