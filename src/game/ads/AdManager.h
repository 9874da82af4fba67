// The game's single gateway to the rewarded-video network: initialises it once per run, shows a video on
// request, silences the game while it plays, and grants the reward the request named.
//
// The manager sits on the entity tagged "AdManager" in the main scene. The first one survives every scene
// reload; copies that later loads bring remove themselves, so the network is initialised and its events
// are subscribed exactly once.
#pragma once

#include "engine/core/Component.h"

namespace engine {
struct AdError;
struct AdPlacement;
}  // namespace engine

namespace game {

class AdManager : public engine::Component {
  public:
    /// Where a video was asked for.
    enum class REWARD_AD_PLACEMENT { GACHA = 0, LOSE = 1 };
    /// What a completed video grants.
    enum class REWARD_TYPE { NULL_ = 0, DOLLAR = 1, TICKET = 2, SKIPLEVEL = 3 };

    /// The reward of the video most recently requested; back to NULL_ once granted, so a video grants at
    /// most one reward.
    REWARD_TYPE rewardType = REWARD_TYPE::NULL_;

    /// Shows a rewarded video that will grant `rType`; logs "reward ad is not loaded" when none is available.
    void ShowRewardAd(REWARD_AD_PLACEMENT placement, REWARD_TYPE rType);

    /// Removes this copy when another manager exists; otherwise keeps it through scene loads.
    void _MakeSingleInstance();
    /// The video covers the game: the global audio volume goes to 0.
    void RewardedVideoAdOpenedEvent();
    /// The game is visible again: the global audio volume goes back to 1.
    void RewardedVideoAdClosedEvent();
    /// The user earned the reward: grants `rewardType` (the network's placement is ignored) and disarms.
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
};

}  // namespace game
