#include "engine/services/Analytics.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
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

// A line cut off by a kill mid-write or a power cut, from an older version or a file system that tears
// writes: what follows the last newline is dropped, so the next event starts a line of its own.
void dropTornLastLine(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    std::fseek(file, 0, SEEK_END);
    long end = std::ftell(file);
    long keep = end;
    char chunk[4096];
    while (keep > 0) {
        long from = std::max(0L, keep - static_cast<long>(sizeof chunk));
        std::fseek(file, from, SEEK_SET);
        size_t n = std::fread(chunk, 1, static_cast<size_t>(keep - from), file);
        if (n != static_cast<size_t>(keep - from)) {
            std::fclose(file);
            return;  // unreadable: left as it is rather than cut blind
        }
        size_t i = n;
        while (i > 0 && chunk[i - 1] != '\n') --i;
        if (i > 0) {
            keep = from + static_cast<long>(i);
            break;
        }
        keep = from;
    }
    std::fclose(file);
    if (keep == end) return;
    std::error_code ec;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(keep), ec);
    if (ec)
        Log::warning("analytics: " + path + " ends in a torn line that could not be removed (" +
                     ec.message() + ")");
    else
        Log::warning("analytics: " + path + " ended in a torn line (" + std::to_string(end - keep) +
                     " bytes); removed it");
}

}  // namespace

Analytics::Analytics(const std::string& path, std::uintmax_t maxBytes) : path_(path), maxBytes_(maxBytes) {
    dropTornLastLine(path);
    if (!file_.open(path, maxBytes))
        Log::error("analytics: cannot open " + path + "; events are kept in memory only");
}

void Analytics::logEvent(std::string_view name, std::string_view paramName, int value) {
    AnalyticsEvent event{std::string(name), std::string(paramName), value, isoUtcNow()};
    // After a failed write (a full disk) every event tries the file again, so logging resumes once there is
    // room; the file was cut back to its last whole line.
    if (!file_.isOpen() && writeFailed_) file_.open(path_, maxBytes_);
    if (file_.isOpen()) {
        nlohmann::json line = {
            {"event", event.name}, {"param", event.param}, {"value", value}, {"time", event.time}};
        // Names come from code, but a stray invalid UTF-8 byte must not throw away the event.
        bool written = file_.writeLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        if (!written && !writeFailed_)
            Log::error("analytics: writing " + path_ +
                       " failed; events are kept in memory and written again once the file takes them");
        if (written && writeFailed_) Log::info("analytics: " + path_ + " takes events again");
        writeFailed_ = !written;
    }
    events_.push_back(std::move(event));
}

}  // namespace engine
