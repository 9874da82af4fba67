// The rewarded-video ad network, simulated locally: availability, showing a video and its events.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The placement record that comes with a rewarded event (the network's default placement).
struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};

/// Why a video could not be shown.
struct AdError {
    /// One of `AdSdk::kErrorNotInitialized`, `kErrorNoFill`, `kErrorAlreadyShowing`.
    int code = 0;
    std::string description;
};

/// How the simulated network behaves, and the key the game identifies itself with.
struct AdSettings {
    /// The key the game initialises the SDK with: 8 hexadecimal digits, set per build. A secret: it is
    /// never written to the log or to an error message.
    std::string applicationKey;
    /// Chance in [0, 1] that a load finds a video. Loads happen at `init`, after each video and, while
    /// none is loaded, every `AdSdk::kRetrySeconds` of real time. 1 always, 0 never.
    float fillProbability = 1.0f;
    /// Length of a video in real seconds; 0 (or less) completes a shown video at once.
    float videoSeconds = 15.0f;
    /// Seed of the generator that draws the fills, so runs repeat.
    uint32_t seed = 0;
};

/// Settings read from a file: `error` is empty on success, otherwise names the file and the field.
struct AdSettingsResult {
    AdSettings settings;
    std::string error;
};

/// Events are queued when they happen and reach the handlers only in `deliverEvents()`, which the
/// engine calls on the main thread between frames. A shown video is full-screen state for the UI to
/// draw (`isShowing`, `secondsLeft`, `closeVideo`) and counts down on real time in `advance`.
///
/// Event order: show queues opened, availability changed (false), started. Watched to the end:
/// ended, rewarded, closed. Closed early: closed only. Either way the next video is then loaded
/// (availability changed (true) when it fills). A refused show queues show failed only.
class AdSdk {
  public:
    /// Show failed: `init` has not succeeded.
    static constexpr int kErrorNotInitialized = 1;
    /// Show failed: no video is loaded.
    static constexpr int kErrorNoFill = 2;
    /// Show failed: a video is already on screen.
    static constexpr int kErrorAlreadyShowing = 3;

    /// Real seconds between load attempts while no video is loaded.
    static constexpr float kRetrySeconds = 5.0f;

    /// A network that behaves as `settings` say; nothing happens before `init`.
    explicit AdSdk(AdSettings settings = {});

    /// Reads settings from a JSON file such as content/ads.json (fields "applicationKey" (required),
    /// "fillProbability", "videoSeconds", "seed").
    static AdSettingsResult loadSettings(const std::string& path);
    /// The same from JSON text; `fileName` names the source in error messages.
    static AdSettingsResult parseSettings(std::string_view text, std::string_view fileName);
    /// The settings this network was made with.
    const AdSettings& settings() const { return settings_; }

    /// Starts the network for the game with `applicationKey` and loads the first video. A key that is
    /// not 8 hexadecimal digits is refused with a log line (which never contains the key); a second
    /// init is ignored. Returns whether the network is initialised.
    bool init(std::string_view applicationKey);
    /// True after a successful `init`.
    bool isInitialized() const { return initialized_; }
    /// True when a video is loaded and none is showing.
    bool isRewardedVideoAvailable() const { return available_ && !showing_; }
    /// Shows the loaded video, or queues show failed (with a log line) when there is none.
    void showRewardedVideo();
    /// The application's pause state; while paused, a showing video's countdown holds.
    void onApplicationPause(bool paused);

    /// Handler for "a video opened" (full screen now covers the game).
    void subscribeOpened(std::function<void()> handler);
    /// Handler for "the video closed" (the game is visible again).
    void subscribeClosed(std::function<void()> handler);
    /// Handler for availability changes; the argument is the new `isRewardedVideoAvailable()`.
    void subscribeAvailabilityChanged(std::function<void(bool)> handler);
    /// Handler for "playback started".
    void subscribeStarted(std::function<void()> handler);
    /// Handler for "playback reached the end".
    void subscribeEnded(std::function<void()> handler);
    /// Handler for "the user earned the reward", with the placement record.
    void subscribeRewarded(std::function<void(const AdPlacement&)> handler);
    /// Handler for "a show request failed".
    void subscribeShowFailed(std::function<void(const AdError&)> handler);

    /// Hands every queued event to its handlers, in the order queued. Events queued by handlers wait
    /// for the next call. Returns the number of events delivered.
    int deliverEvents();

    /// True while a video covers the screen.
    bool isShowing() const { return showing_; }
    /// Real seconds until the showing video ends; 0 when none shows.
    float secondsLeft() const { return showing_ ? secondsLeft_ : 0.0f; }
    /// The user closes the video before its end: closed is reported, no reward. Ignored when none shows.
    void closeVideo();
    /// Real time passing (unscaled frame time), ignored while paused: counts the showing video down (at
    /// zero it ends and is rewarded and closed), or, with no video loaded, counts toward the next load.
    void advance(float realSeconds);

  private:
    enum class EventKind { Opened, Closed, AvailabilityChanged, Started, Ended, Rewarded, ShowFailed };
    struct Event {
        EventKind kind;
        bool available = false;
        AdError error;
    };

    void loadNext();
    void finishVideo();
    void refuse(int code, const char* description);
    void queue(EventKind kind) { queue_.push_back({kind, false, {}}); }

    AdSettings settings_;
    std::mt19937 random_;
    bool initialized_ = false;
    bool available_ = false;
    bool showing_ = false;
    bool paused_ = false;
    float secondsLeft_ = 0.0f;
    float retryIn_ = 0.0f;
    AdPlacement placement_;
    std::vector<Event> queue_;
    std::vector<std::function<void()>> opened_, closed_, started_, ended_;
    std::vector<std::function<void(bool)>> availabilityChanged_;
    std::vector<std::function<void(const AdPlacement&)>> rewarded_;
    std::vector<std::function<void(const AdError&)>> showFailed_;
};

}  // namespace engine
