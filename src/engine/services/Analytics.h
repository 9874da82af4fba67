// The analytics logger: records named events with one integer parameter, as JSON lines in a local file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RotatingFile.h"

namespace engine {

/// One logged event as kept in memory.
struct AnalyticsEvent {
    std::string name;
    std::string param;
    int value = 0;
    /// UTC time of logging, ISO 8601 with milliseconds: "2024-05-01T12:34:56.789Z".
    std::string time;
};

/// Each event is appended as one line `{"event":…,"param":…,"value":…,"time":…}` (time as in
/// `AnalyticsEvent::time`) and kept in memory. Nothing leaves the machine. Past a size bound the file
/// becomes `<path>.1` (replacing the one before) and a fresh file starts; a line is never split between
/// them. A file that cannot be opened is reported once in the log; events are then kept in memory only. A
/// write that fails (a full disk) is reported once and leaves no part of its line: the file is cut back to
/// its last whole line and every later event tries again, so logging resumes once there is room. A torn
/// last line that an older version or a power cut left is removed when the file is opened.
class Analytics {
  public:
    /// 1 MiB: about eleven thousand events, years of play at a few events per level.
    static constexpr std::uintmax_t kFileMaxBytes = std::uintmax_t{1} << 20;

    /// A logger that keeps events in memory only.
    Analytics() = default;
    /// A logger that appends to `path` (the data folder's analytics.jsonl), creating it when absent, and
    /// rotates it past `maxBytes` (tests pass a small bound).
    explicit Analytics(const std::string& path, std::uintmax_t maxBytes = kFileMaxBytes);

    /// Records one event, e.g. ("WinLevel3", "level", 3); written and flushed to the file at once.
    void logEvent(std::string_view name, std::string_view paramName, int value);
    /// Every event logged by this logger, oldest first.
    const std::vector<AnalyticsEvent>& events() const { return events_; }

  private:
    std::string path_;
    std::uintmax_t maxBytes_ = kFileMaxBytes;
    bool writeFailed_ = false;
    RotatingFile file_;
    std::vector<AnalyticsEvent> events_;
};

}  // namespace engine
