/*
 * Simulates a rewarded-video network as a small state machine driven by calls and elapsed time.
 * Initialising makes the first load, showing uses up the loaded video, and advancing time either
 * counts that video down or waits for the next load attempt. These steps change the state at once
 * but only queue their events; handlers run later, when the queue is delivered. State can
 * therefore be ahead of the events a handler sees. Nothing here locks, so calls must not overlap
 * between threads.
 */
#include "engine/services/AdSdk.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Accepts upper and lower case digits. The cast matters because isxdigit is undefined for negative
// char values.
bool isApplicationKey(std::string_view key) {
    if (key.size() != 8) return false;
    for (char c : key)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Runs handlers in the order they subscribed. One added during the run is first called for the
// next event of its kind.
template <typename Handler, typename... Args>
void callAll(const std::vector<Handler>& handlers, const Args&... args) {
    // A copy, so a handler may subscribe another without invalidating the one that runs.
    std::vector<Handler> snapshot = handlers;
    for (const Handler& handler : snapshot) handler(args...);
}

}  // namespace

// The generator is seeded from the member, since the parameter has been moved from by then. This
// relies on settings_ being declared before random_ in the class.
AdSdk::AdSdk(AdSettings settings)
    : settings_(std::move(settings)), random_(settings_.seed), placement_{"rewarded", "reward", 1} {}

AdSettingsResult AdSdk::loadSettings(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {{}, path + ": cannot read the file"};
    std::ostringstream text;
    // An empty file yields empty text, which the parser then reports as invalid JSON.
    text << file.rdbuf();
    return parseSettings(text.str(), path);
}

AdSettingsResult AdSdk::parseSettings(std::string_view text, std::string_view fileName) {
    using nlohmann::json;
    std::string file(fileName);
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // The library's message quotes the text around the fault, which may be the key itself, so only
        // the position is reported.
        size_t line = 1, column = 1;
        for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n')
                ++line, column = 1;
            else
                ++column;
        }
        return {
            {},
            file + ": invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(column)};
    } catch (const json::exception&) {
        // Parsing raises one other kind: a number literal beyond a double (1e400).
        return {{}, file + ": invalid JSON: a number beyond the range of a double"};
    }
    if (!doc.is_object()) return {{}, file + ": expected an object at the top level"};

    AdSettingsResult result;
    // Every field error returns default settings, so values read before the fault are dropped. The
    // message names the field and what was expected but not the value found, which keeps a
    // malformed key out of it.
    auto fail = [&](const std::string& field, const std::string& expected) {
        return AdSettingsResult{{}, file + ": /" + field + ": " + expected};
    };
    bool haveKey = false;
    for (const auto& [field, value] : doc.items()) {
        if (field == "applicationKey") {
            // The type test must come first, because get_ref throws when the value is not a
            // string.
            if (!value.is_string() || !isApplicationKey(value.get_ref<const std::string&>()))
                return fail(field, "expected a string of 8 hexadecimal digits");
            result.settings.applicationKey = value.get<std::string>();
            haveKey = true;
        } else if (field == "fillProbability") {
            if (!value.is_number() || value.get<double>() < 0.0 || value.get<double>() > 1.0)
                return fail(field, "expected a number from 0 to 1");
            result.settings.fillProbability = value.get<float>();
        } else if (field == "videoSeconds") {
            // Rewarded videos run 15 to 30 seconds; beyond ten minutes one would hold the game for good.
            if (!value.is_number() || value.get<double>() < 0.0 || value.get<double>() > 600.0)
                return fail(field, "expected a number of seconds from 0 to 600");
            result.settings.videoSeconds = value.get<float>();
        } else if (field == "seed") {
            // The unsigned test turns away negative numbers and fractions. The limit is checked in
            // 64 bits before narrowing, so 4294967296 is refused instead of wrapping to 0.
            if (!value.is_number_unsigned() || value.get<uint64_t>() > UINT32_MAX)
                return fail(field, "expected an integer from 0 to 4294967295");
            result.settings.seed = value.get<uint32_t>();
        } else {
            // Refusing unknown names makes a misspelt field visible; otherwise its default would
            // apply silently.
            return fail(field,
                        "unknown field (expected applicationKey, fillProbability, videoSeconds or seed)");
        }
    }
    if (!haveKey) return fail("applicationKey", "missing (a string of 8 hexadecimal digits)");
    return result;
}

bool AdSdk::init(std::string_view applicationKey) {
    // This test precedes the key check, so a repeated call returns true whatever key it passes.
    if (initialized_) {
        Log::info("ads: already initialised; second init ignored");
        return true;
    }
    if (!isApplicationKey(applicationKey)) {
        Log::error("ads: init refused: the application key is not 8 hexadecimal digits");
        return false;
    }
    initialized_ = true;
    Log::info("ads: initialised");
    loadNext();
    return true;
}

// Decides whether a load finds a video and queues an event only if availability changes, so
// repeated failed loads stay silent.
void AdSdk::loadNext() {
    bool filled;
    // Chances at or beyond either end skip the generator. In between, a draw of 2147483648 shifts
    // to 8388608 and scales to 0.5, which fills at a chance of 0.6 but not at 0.5.
    if (settings_.fillProbability >= 1.0f)
        filled = true;
    else if (!(settings_.fillProbability > 0.0f))
        filled = false;
    // 24 random bits give a float in [0, 1) that is the same on every standard library.
    else
        filled = static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f) < settings_.fillProbability;
    // The wait restarts before the early return. Otherwise, after one failed retry, every later
    // advance() would try again at once.
    retryIn_ = kRetrySeconds;
    if (filled == available_) return;
    available_ = filled;
    queue_.push_back({EventKind::AvailabilityChanged, filled, {}});
}

void AdSdk::showRewardedVideo() {
    // The order of these guards decides which error is reported when several apply. A refused call
    // leaves the state as it was.
    if (!initialized_) return refuse(kErrorNotInitialized, "the SDK is not initialised");
    if (showing_) return refuse(kErrorAlreadyShowing, "a video is already showing");
    if (!available_) return refuse(kErrorNoFill, "no video available");
    available_ = false;
    showing_ = true;
    secondsLeft_ = settings_.videoSeconds;
    queue(EventKind::Opened);
    queue_.push_back({EventKind::AvailabilityChanged, false, {}});
    queue(EventKind::Started);
    // A video without length ends within this call, after its opening events are queued, so
    // handlers still see the usual order.
    if (!(secondsLeft_ > 0.0f)) finishVideo();
}

void AdSdk::refuse(int code, const char* description) {
    Log::warning(std::string("ads: show failed: ") + description);
    queue_.push_back({EventKind::ShowFailed, false, {code, description}});
}

// Only the flag changes here; advance() reads it, so a pause holds the retry wait as well as the
// countdown.
void AdSdk::onApplicationPause(bool paused) { paused_ = paused; }

void AdSdk::advance(float realSeconds) {
    // The negated comparison turns away NaN along with zero and negative times.
    if (paused_ || !(realSeconds > 0.0f)) return;
    if (showing_) {
        // Time left over after the end is dropped: 3 seconds passed with 1 remaining finish the
        // video, and the next retry wait still starts in full.
        secondsLeft_ -= realSeconds;
        if (secondsLeft_ <= 0.0f) finishVideo();
    } else if (initialized_ && !available_) {
        retryIn_ -= realSeconds;
        if (retryIn_ <= 0.0f) loadNext();
    }
}

// Loading comes last so that news of the next video follows the closed event. The flag is cleared
// first, so a later closeVideo() has no effect.
void AdSdk::finishVideo() {
    showing_ = false;
    secondsLeft_ = 0.0f;
    queue(EventKind::Ended);
    queue(EventKind::Rewarded);
    queue(EventKind::Closed);
    loadNext();
}

void AdSdk::closeVideo() {
    // Covers a close request that arrives after the video has already ended, which would otherwise
    // queue a second closed event.
    if (!showing_) return;
    showing_ = false;
    secondsLeft_ = 0.0f;
    queue(EventKind::Closed);
    loadNext();
}

// Subscriptions last as long as this object, so whatever a handler captures must stay valid for as
// long as events are delivered.
void AdSdk::subscribeOpened(std::function<void()> handler) { opened_.push_back(std::move(handler)); }
void AdSdk::subscribeClosed(std::function<void()> handler) { closed_.push_back(std::move(handler)); }
void AdSdk::subscribeAvailabilityChanged(std::function<void(bool)> handler) {
    availabilityChanged_.push_back(std::move(handler));
}
void AdSdk::subscribeStarted(std::function<void()> handler) { started_.push_back(std::move(handler)); }
void AdSdk::subscribeEnded(std::function<void()> handler) { ended_.push_back(std::move(handler)); }
void AdSdk::subscribeRewarded(std::function<void(const AdPlacement&)> handler) {
    rewarded_.push_back(std::move(handler));
}
void AdSdk::subscribeShowFailed(std::function<void(const AdError&)> handler) {
    showFailed_.push_back(std::move(handler));
}

int AdSdk::deliverEvents() {
    std::vector<Event> due;
    // Swapping takes the batch and leaves an empty queue for events that handlers cause. The
    // loop's list stays unchanged, and a handler that shows another video cannot keep this call
    // running forever.
    due.swap(queue_);
    for (const Event& event : due) {
        switch (event.kind) {
            case EventKind::Opened:
                callAll(opened_);
                break;
            case EventKind::Closed:
                callAll(closed_);
                break;
            case EventKind::AvailabilityChanged:
                // Passes the value stored when the event was queued, which may differ from the
                // current availability.
                callAll(availabilityChanged_, event.available);
                break;
            case EventKind::Started:
                callAll(started_);
                break;
            case EventKind::Ended:
                callAll(ended_);
                break;
            case EventKind::Rewarded:
                callAll(rewarded_, placement_);
                break;
            case EventKind::ShowFailed:
                callAll(showFailed_, event.error);
                break;
        }
    }
    return static_cast<int>(due.size());
}

}  // namespace engine
