// The game's single gateway to the rewarded-video network: initialises it once per run, shows a video on
// request, silences the game while it plays, and grants the reward the request named to the screen that
// asked for it.
//
// The manager sits on the entity tagged "AdManager" in the main scene. The first one survives every scene
// reload; copies that later loads bring remove themselves, so the network is initialised and its events
// are subscribed exactly once.
//
// Floor: the ads floor. It stands on course: the screen that asked for a video is a LevelRun.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
struct AdError;
struct AdPlacement;
}  // namespace engine

namespace game {

class LevelRun;

class AdManager : public engine::Component {
  public:
    /// Where a video was asked for.
    enum class REWARD_AD_PLACEMENT { GACHA = 0, LOSE = 1 };
    /// What a completed video grants.
    enum class REWARD_TYPE { NULL_ = 0, DOLLAR = 1, TICKET = 2, SKIPLEVEL = 3 };

    /// The reward of the video most recently requested; back to NULL_ once granted, so a video grants at
    /// most one reward.
    REWARD_TYPE rewardType = REWARD_TYPE::NULL_;

    /// Shows a rewarded video that will grant `rType` to the screen showing now (the scene controller of
    /// this scene load and its current screen); logs "reward ad is not loaded" when none is available.
    void ShowRewardAd(REWARD_AD_PLACEMENT placement, REWARD_TYPE rType);

    /// Removes this copy when another manager exists; otherwise keeps it through scene loads.
    void _MakeSingleInstance();
    /// The video covers the game: the global audio volume goes to 0.
    void RewardedVideoAdOpenedEvent();
    /// The game is visible again: the global audio volume goes back to 1.
    void RewardedVideoAdClosedEvent();
    /// The user earned the reward: grants `rewardType` (the network's placement is ignored) and disarms.
    /// Granted only while the screen that asked still shows in the same scene load; a reward for a screen
    /// the player has left (retry, home, a reload) is dropped with a log line.
    void RewardedVideoAdRewardedEvent(const engine::AdPlacement& placement);
    /// Nothing.
    void RewardedVideoAvailabilityChangedEvent(bool available);
    /// Nothing.
    void RewardedVideoAdStartedEvent();
    /// Nothing.
    void RewardedVideoAdEndedEvent();
    /// Nothing.
    void RewardedVideoAdShowFailedEvent(const engine::AdError& error);

    /// True for the manager that survived `_MakeSingleInstance` (false for a copy removing itself).
    bool isSingleInstance() const { return single_; }

    void awake() override;
    void start() override;
    void onApplicationPause(bool paused) override;

    /// Makes the class loadable from content as "AdManager".
    static void registerType();

  private:
    bool single_ = false;
    /// The scene controller that asked for the pending reward; it reads as null once its scene is gone.
    engine::Ref<LevelRun> askedBy_;
    /// The screen it showed when it asked, a LevelRun::Screen value.
    int askedOn_ = 0;
};

}  // namespace game
