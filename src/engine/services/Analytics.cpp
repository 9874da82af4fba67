#include "engine/services/Analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string isoUtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return buffer;
}

}  // namespace

Analytics::Analytics(const std::string& path, std::uintmax_t maxBytes) {
    if (!file_.open(path, maxBytes))
        Log::error("analytics: cannot open " + path + "; events are kept in memory only");
}

void Analytics::logEvent(std::string_view name, std::string_view paramName, int value) {
    AnalyticsEvent event{std::string(name), std::string(paramName), value, isoUtcNow()};
    if (file_.isOpen()) {
        nlohmann::json line = {
            {"event", event.name}, {"param", event.param}, {"value", value}, {"time", event.time}};
        // Names come from code, but a stray invalid UTF-8 byte must not throw away the event.
        if (!file_.writeLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
            Log::error("analytics: writing " + file_.path() + " failed; further events are kept in memory only");
    }
    events_.push_back(std::move(event));
}

}  // namespace engine
