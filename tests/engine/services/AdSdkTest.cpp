/*
 * Drives the rewarded-video SDK by hand, without a real clock. Calls such as init,
 * showRewardedVideo, advance and closeVideo change its state at once but only queue events, which
 * reach the subscribers when deliverEvents runs. The tests therefore check state directly and the
 * order of events after a delivery. Fill probability, video length and seed come from the
 * settings, which makes each run repeatable. The rest covers reading those settings, keeping the
 * key out of messages, and the fallback services.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Services.h"

using engine::AdSdk;
using engine::AdSettings;
using Events = std::vector<std::string>;

namespace {

// A well-formed key of eight hexadecimal digits. The log test searches for its first four, so the
// two must change together.
constexpr const char* kKey = "5e1f0c3a";

/// An SDK with every event recorded by name, as the handlers see them.
struct RecordedSdk {
    // The handlers capture this, so the object has to stay at the address where it was built and
    // must not be copied or moved.
    explicit RecordedSdk(AdSettings settings) : sdk(std::move(settings)) {
        sdk.subscribeOpened([this] { seen.push_back("opened"); });
        sdk.subscribeClosed([this] { seen.push_back("closed"); });
        sdk.subscribeAvailabilityChanged([this](bool a) { seen.push_back(a ? "available" : "unavailable"); });
        sdk.subscribeStarted([this] { seen.push_back("started"); });
        sdk.subscribeEnded([this] { seen.push_back("ended"); });
        sdk.subscribeRewarded([this](const engine::AdPlacement& p) { seen.push_back("rewarded " + p.name); });
        sdk.subscribeShowFailed(
            [this](const engine::AdError& e) { seen.push_back("failed " + std::to_string(e.code)); });
    }
    /// Delivers the queue and returns what the handlers saw in this delivery.
    Events deliver() {
        sdk.deliverEvents();
        Events delivered;
        // The swap empties the record, so each delivery is returned without events from earlier
        // ones.
        delivered.swap(seen);
        return delivered;
    }
    AdSdk sdk;
    Events seen;
};

// The seed keeps its default; with a fill of 0 or 1 chance plays no part.
AdSettings settings(float fill, float seconds) {
    AdSettings s;
    s.applicationKey = kKey;
    s.fillProbability = fill;
    s.videoSeconds = seconds;
    return s;
}

}  // namespace

TEST(AdSdk, WatchedToTheEndReportsEndedRewardedThenClosedOnlyWhenDelivered) {
    RecordedSdk r(settings(1.0f, 3.0f));
    EXPECT_FALSE(r.sdk.isRewardedVideoAvailable());
    ASSERT_TRUE(r.sdk.init(kKey));
    // init has only queued the change of availability; nothing is seen until the delivery below.
    EXPECT_TRUE(r.seen.empty());
    EXPECT_EQ(r.deliver(), (Events{"available"}));
    ASSERT_TRUE(r.sdk.isRewardedVideoAvailable());

    r.sdk.showRewardedVideo();
    EXPECT_TRUE(r.seen.empty());
    // Opening a video uses it up, so availability drops between opened and started.
    EXPECT_EQ(r.deliver(), (Events{"opened", "unavailable", "started"}));
    EXPECT_TRUE(r.sdk.isShowing());
    EXPECT_FALSE(r.sdk.isRewardedVideoAvailable());
    r.sdk.advance(1.0f);
    r.sdk.advance(1.5f);
    // 3.0 − 1.0 − 1.5 leaves 0.5 seconds, and the countdown itself queues no events.
    EXPECT_FLOAT_EQ(r.sdk.secondsLeft(), 0.5f);
    EXPECT_TRUE(r.deliver().empty());
    r.sdk.advance(0.5f);
    EXPECT_FALSE(r.sdk.isShowing());
    // The second "rewarded" is the placement's name, appended by the recorder. With certain fill
    // the next video is available as soon as this one closes.
    EXPECT_EQ(r.deliver(), (Events{"ended", "rewarded rewarded", "closed", "available"}));
}

// With a length of 0 the whole sequence is queued inside the show call, so no advance is needed.
TEST(AdSdk, AnInstantVideoCompletesAtShow) {
    RecordedSdk r(settings(1.0f, 0.0f));
    r.sdk.init(kKey);
    r.deliver();
    r.sdk.showRewardedVideo();
    EXPECT_FALSE(r.sdk.isShowing());
    EXPECT_EQ(r.deliver(), (Events{"opened", "unavailable", "started", "ended", "rewarded rewarded", "closed",
                                   "available"}));
}

TEST(AdSdk, ClosedEarlyReportsClosedOnly) {
    RecordedSdk r(settings(1.0f, 15.0f));
    r.sdk.init(kKey);
    // The show works although the availability event has not been delivered: it depends on the
    // state, not on the queue.
    r.sdk.showRewardedVideo();
    r.sdk.advance(14.0f);
    // Throws away the opening events, so that the last check sees only what closing causes.
    r.deliver();
    r.sdk.closeVideo();
    EXPECT_FALSE(r.sdk.isShowing());
    EXPECT_EQ(r.sdk.secondsLeft(), 0.0f);
    // One second was left at closing. Advancing well past it shows that a closed video does not
    // end or pay a reward later.
    r.sdk.advance(5.0f);
    EXPECT_EQ(r.deliver(), (Events{"closed", "available"}));
}

TEST(AdSdk, AShowThatCannotHappenReportsShowFailedOnly) {
    struct Case {
        const char* name;
        float fill;
        bool init;
        bool showFirst;
        int code;
    };
    const Case cases[] = {
        {"before init", 1.0f, false, false, AdSdk::kErrorNotInitialized},
        {"no fill", 0.0f, true, false, AdSdk::kErrorNoFill},
        {"already showing", 1.0f, true, true, AdSdk::kErrorAlreadyShowing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedSdk r(settings(c.fill, 10.0f));
        if (c.init) r.sdk.init(kKey);
        if (c.showFirst) r.sdk.showRewardedVideo();
        EXPECT_FALSE(r.sdk.isRewardedVideoAvailable());
        // Clears the events of the preparation, leaving only the failure to be compared.
        r.deliver();
        // The capture starts after the preparation, so the single line it expects belongs to the
        // failing show.
        engine::LogCapture log;
        r.sdk.showRewardedVideo();
        EXPECT_EQ(r.deliver(), (Events{"failed " + std::to_string(c.code)}));
        EXPECT_EQ(log.lines().size(), 1u);
        // A refused second show leaves the running video on screen; in the other cases nothing is
        // showing.
        EXPECT_EQ(r.sdk.isShowing(), c.showFirst);
    }
}

TEST(AdSdk, PauseHoldsTheCountdown) {
    RecordedSdk r(settings(1.0f, 2.0f));
    r.sdk.init(kKey);
    r.sdk.showRewardedVideo();
    r.sdk.advance(1.0f);
    r.sdk.onApplicationPause(true);
    // A minute passes while paused and the remaining second is untouched; after resuming, one more
    // second ends the video.
    r.sdk.advance(60.0f);
    EXPECT_TRUE(r.sdk.isShowing());
    EXPECT_FLOAT_EQ(r.sdk.secondsLeft(), 1.0f);
    r.sdk.onApplicationPause(false);
    r.sdk.advance(1.0f);
    EXPECT_FALSE(r.sdk.isShowing());
}

TEST(AdSdk, PartialFillRepeatsForTheSameSeedAndRetriesAfterNoFill) {
    // Records 40 steps of availability as digits. A zero-length video finishes within its show,
    // and an advance by the retry interval asks again, so each step leads to a new answer.
    auto availabilityPattern = [](uint32_t seed) {
        AdSettings s = settings(0.5f, 0.0f);
        s.seed = seed;
        AdSdk sdk(s);
        sdk.init(kKey);
        std::string pattern;
        for (int i = 0; i < 40; ++i) {
            pattern += sdk.isRewardedVideoAvailable() ? '1' : '0';
            if (sdk.isRewardedVideoAvailable())
                sdk.showRewardedVideo();
            else
                sdk.advance(AdSdk::kRetrySeconds);
        }
        return pattern;
    };
    std::string a = availabilityPattern(7);
    EXPECT_EQ(a, availabilityPattern(7));
    // A 0 followed by a 1 shows that a retry after no fill can succeed.
    EXPECT_NE(a.find("01"), std::string::npos) << a;
    EXPECT_NE(a.find('0'), std::string::npos) << a;

    RecordedSdk r(settings(0.0f, 0.0f));
    r.sdk.init(kKey);
    // Ten retry intervals pass without fill. Availability stays false throughout, so there is no
    // change to report.
    r.sdk.advance(AdSdk::kRetrySeconds * 10);
    EXPECT_TRUE(r.deliver().empty()) << "no fill stays quiet";
}

TEST(AdSdk, TheApplicationKeyNeverReachesTheLogOrAnError) {
    engine::LogCapture log;
    std::vector<std::string> errors;
    // Each text contains the key and is wrong in a different way, so a parser that quoted its
    // input in the message would be caught.
    const std::string malformed[] = {
        std::string("{\"applicationKey\": \"") + kKey + "}",      // unterminated string
        std::string("{\"applicationKey\": \"") + kKey + "0\"}",   // nine digits
        std::string("{\"applicationKey\": \"") + kKey + "\", }",  // trailing comma
        std::string("{\"applicationKey\": \"") + kKey + "\", \"seed\": -1}",
    };
    for (const std::string& text : malformed) errors.push_back(AdSdk::parseSettings(text, "ads.json").error);

    AdSdk sdk(settings(1.0f, 0.0f));
    // Nine digits are refused, and so are eight characters of which one is not hexadecimal.
    // Repeating a successful init succeeds again.
    EXPECT_FALSE(sdk.init(std::string(kKey) + "0"));
    EXPECT_FALSE(sdk.init("5e1f0c3g"));
    EXPECT_TRUE(sdk.init(kKey));
    EXPECT_TRUE(sdk.init(kKey));
    sdk.showRewardedVideo();
    sdk.showRewardedVideo();
    sdk.deliverEvents();

    // Without this check, and the one for empty errors below, the searches would also pass if
    // nothing had been written.
    EXPECT_FALSE(log.lines().empty());
    for (const std::string& error : errors) {
        EXPECT_FALSE(error.empty());
        // Only the start of the key is searched for, so a shortened key in a message fails as
        // well.
        EXPECT_EQ(error.find("5e1f"), std::string::npos) << error;
    }
    for (const engine::LogLine& line : log.lines())
        EXPECT_EQ(line.text.find("5e1f"), std::string::npos) << line.text;
}

TEST(AdSdk, SettingsErrorsNameTheFileAndTheField) {
    // The fragment may stand anywhere in the error, so wording after it can change freely. Column
    // 13 is the second comma of the broken line, and 4294967296 is one more than a 32-bit seed can
    // hold.
    const struct {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"[1, 2]", "ads.json: expected an object"},
        {"{\n  \"seed\": 1,,", "ads.json: invalid JSON at line 2, column 13"},
        {"{}", "ads.json: /applicationKey: missing"},
        {R"({"applicationKey": 12345678})", "ads.json: /applicationKey: expected a string of 8 hexadecimal"},
        {R"({"applicationKey": "00c0ffee", "fillProbability": 1.5})",
         "ads.json: /fillProbability: expected a number from 0 to 1"},
        {R"({"applicationKey": "00c0ffee", "fillProbability": "all"})", "ads.json: /fillProbability:"},
        {R"({"applicationKey": "00c0ffee", "videoSeconds": -1})",
         "ads.json: /videoSeconds: expected a number of seconds"},
        {R"({"applicationKey": "00c0ffee", "seed": 1.5})", "ads.json: /seed: expected an integer"},
        {R"({"applicationKey": "00c0ffee", "seed": 4294967296})", "ads.json: /seed: expected an integer"},
        {R"({"applicationKey": "00c0ffee", "videoSecs": 3})", "ads.json: /videoSecs: unknown field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(AdSdk::parseSettings(c.text, "ads.json").error.find(c.fragment), std::string::npos)
            << AdSdk::parseSettings(c.text, "ads.json").error;
    }

    // Zero seconds is a valid length, and the key keeps its capital letters as written.
    auto good = AdSdk::parseSettings(
        R"({"applicationKey": "00C0FFEE", "fillProbability": 0.25, "videoSeconds": 0, "seed": 9})",
        "ads.json");
    EXPECT_EQ(good.error, "");
    EXPECT_EQ(good.settings.applicationKey, "00C0FFEE");
    EXPECT_EQ(good.settings.fillProbability, 0.25f);
    EXPECT_EQ(good.settings.videoSeconds, 0.0f);
    EXPECT_EQ(good.settings.seed, 9u);

    EXPECT_EQ(AdSdk::loadSettings("/nonexistent/ads.json").error,
              "/nonexistent/ads.json: cannot read the file");
    auto shipped = AdSdk::loadSettings(SLOWSHOT_CONTENT_DIR "/ads.json");
    EXPECT_EQ(shipped.error, "");
    // The settings file in the content directory must not only parse; its key must also be
    // accepted by init.
    EXPECT_TRUE(AdSdk(shipped.settings).init(shipped.settings.applicationKey));
}

TEST(Services, FallBackUntilInstancesAreInstalled) {
    AdSdk installed(settings(0.0f, 0.0f));
    engine::Services::use(&installed);
    EXPECT_EQ(&engine::Services::ads(), &installed);
    // Null takes the instance out again. The installed SDK is a local variable, so it must not
    // stay registered past this test.
    engine::Services::use(static_cast<AdSdk*>(nullptr));
    EXPECT_NE(&engine::Services::ads(), &installed);
    // No analytics instance is installed here. The fallback has to be the same object in both
    // calls, or the event would not be counted.
    engine::Services::analytics().logEvent("Spin", "spin", 1);
    EXPECT_EQ(engine::Services::analytics().events().size(), 1u);
}
