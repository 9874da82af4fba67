/*
 * Fans each log line out to stderr, a file, the live captures and an optional sink. All settings
 * sit in one shared LogState behind its mutex. A LogCapture lists itself there for its lifetime
 * and guards its own lines with a second mutex.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/RotatingFile.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel stderrLevel = LogLevel::Warning;
    RotatingFile file;
    std::function<void(const LogLine&)> sink;
    std::vector<LogCapture*> captures;
};

LogState& state() {
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enum.
    return "";
}

}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    LogLine line{level, std::string(text)};
    std::function<void(const LogLine&)> sink;
    {
        std::lock_guard lock(s.mutex);
        if (level >= s.stderrLevel) std::fprintf(stderr, "[%s] %s\n", prefix(level), line.text.c_str());
        if (s.file.isOpen()) s.file.writeLine(std::string("[") + prefix(level) + "] " + line.text);
        for (LogCapture* c : s.captures) {
            // Lock order is shared mutex first, then the capture's; readers take only the latter,
            // so the two cannot deadlock.
            std::lock_guard inner(c->mutex_);
            c->lines_.push_back(line);
        }
        sink = s.sink;
    }
    // Called on a copy after the shared lock is released, so a sink may itself log or replace the
    // sink without deadlocking.
    if (sink) sink(line);
}

void Log::setStderrLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().stderrLevel = level;
}

void Log::setFile(const std::string& path, std::uintmax_t maxBytes) {
    std::lock_guard lock(state().mutex);
    LogState& s = state();
    // Closing first means an empty path simply leaves the log without a file.
    s.file.close();
    if (!path.empty()) s.file.open(path, maxBytes);
}

void Log::setSink(std::function<void(const LogLine&)> sink) {
    std::lock_guard lock(state().mutex);
    state().sink = std::move(sink);
}

LogCapture::LogCapture() {
    std::lock_guard lock(state().mutex);
    state().captures.push_back(this);
}

LogCapture::~LogCapture() {
    // Waits for a write in progress, so no line is appended to a capture that is already gone.
    std::lock_guard lock(state().mutex);
    auto& v = state().captures;
    std::erase(v, this);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

int LogCapture::count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const LogLine& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
