/*
 * Keeps one manager through scene loads, passes the ad network's events to it and pays each armed
 * reward at most once. A request arms the reward type and notes the asking controller with its
 * screen; the rewarded event disarms first and pays only if that controller still shows that
 * screen. `awake` decides which copy stays, and the later hooks rely on its flag.
 */
#include "game/ads/AdManager.h"

#include "engine/audio/Audio.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "game/course/LevelRun.h"
#include "game/progress/GameConstant.h"

namespace game {

using engine::Log;

namespace {

const char* screenName(LevelRun::Screen screen) {
    switch (screen) {
        case LevelRun::Screen::HOME:
            return "home";
        case LevelRun::Screen::GACHA:
            return "gacha";
        case LevelRun::Screen::OUTFIT:
            return "outfit";
        case LevelRun::Screen::WIN:
            return "win";
        case LevelRun::Screen::LOSE:
            return "lose";
        case LevelRun::Screen::GAMEPLAY:
            return "gameplay";
    }
    // Reached by a value that matches no enumerator, which the type allows because the screen is
    // stored as an int and cast back.
    return "unknown";
}

const char* rewardName(AdManager::REWARD_TYPE type) {
    switch (type) {
        case AdManager::REWARD_TYPE::NULL_:
            return "NULL";
        case AdManager::REWARD_TYPE::DOLLAR:
            return "DOLLAR";
        case AdManager::REWARD_TYPE::TICKET:
            return "TICKET";
        case AdManager::REWARD_TYPE::SKIPLEVEL:
            return "SKIPLEVEL";
    }
    return "unknown";
}

}  // namespace

void AdManager::awake() { _MakeSingleInstance(); }

void AdManager::_MakeSingleInstance() {
    // The count includes this entity when it carries the tag, so two or more means another manager
    // is already there.
    if (engine().findAllWithTag("AdManager").size() >= 2) {
        engine().destroy(&entity());
        return;
    }
    // Set on this path alone. `start` and `onApplicationPause` test it, so a copy on its way out
    // does not touch the network.
    single_ = true;
    engine().keepAlive(&entity());
}

void AdManager::start() {
    // A copy may still get this far after asking to be destroyed; going on would initialise the
    // network and subscribe its handlers a second time.
    if (!single_) return;
    engine::AdSdk& sdk = engine::Services::ads();
    // The key comes from the network's settings (content/ads.json), never from the scene or the log.
    sdk.init(sdk.settings().applicationKey);
    // The network has no way to unsubscribe and may outlive this engine (tests make many): each handler
    // holds a Ref and does nothing once the manager is gone.
    engine::Ref<AdManager> self(this);
    sdk.subscribeOpened([self] {
        if (self) self->RewardedVideoAdOpenedEvent();
    });
    sdk.subscribeClosed([self] {
        if (self) self->RewardedVideoAdClosedEvent();
    });
    sdk.subscribeAvailabilityChanged([self](bool available) {
        if (self) self->RewardedVideoAvailabilityChangedEvent(available);
    });
    sdk.subscribeStarted([self] {
        if (self) self->RewardedVideoAdStartedEvent();
    });
    sdk.subscribeEnded([self] {
        if (self) self->RewardedVideoAdEndedEvent();
    });
    sdk.subscribeRewarded([self](const engine::AdPlacement& placement) {
        if (self) self->RewardedVideoAdRewardedEvent(placement);
    });
    sdk.subscribeShowFailed([self](const engine::AdError& error) {
        if (self) self->RewardedVideoAdShowFailedEvent(error);
    });
}

// Type and asker are stored before the video is shown, so an event raised during the show call
// already finds them. A newer request replaces both. The placement is not used.
void AdManager::ShowRewardAd(REWARD_AD_PLACEMENT, REWARD_TYPE rType) {
    rewardType = rType;
    // Every scene load has its own controller, so the controller names the load and its screen the place.
    LevelRun* asker = LevelRun::findQuietly(engine());
    askedBy_ = engine::Ref<LevelRun>(asker);
    // Without an asker the 0 decides nothing: the null asker alone gets the reward dropped.
    askedOn_ = asker ? static_cast<int>(asker->currentScene()) : 0;
    if (!asker)
        Log::error("AdManager: no GameController asks for this video; its reward will have no screen");
    engine::AdSdk& sdk = engine::Services::ads();
    if (sdk.isRewardedVideoAvailable())
        sdk.showRewardedVideo();
    else
        Log::info("reward ad is not loaded");
}

void AdManager::RewardedVideoAdOpenedEvent() { engine::Audio::in(engine()).setVolume(0); }

void AdManager::RewardedVideoAdClosedEvent() { engine::Audio::in(engine()).setVolume(1); }

void AdManager::RewardedVideoAdRewardedEvent(const engine::AdPlacement&) {
    Log::info("RewardedVideoAdRewardedEvent ");
    // Copied and cleared before anything is granted: a repeated event for the same video stops at
    // the check below, and a new request made while granting is not wiped afterwards.
    const REWARD_TYPE type = rewardType;
    rewardType = REWARD_TYPE::NULL_;
    if (type == REWARD_TYPE::NULL_) return;
    LevelRun* asker = askedBy_.get();
    const auto askedOn = static_cast<LevelRun::Screen>(askedOn_);
    askedBy_.reset();
    // The same controller is not enough: a reward asked for on LOSE is dropped if that controller
    // has since moved to HOME.
    if (!asker || asker->currentScene() != askedOn) {
        Log::warning(
            std::string("AdManager: the ") + rewardName(type) + " reward asked for on the " +
            screenName(askedOn) + " screen is dropped: " +
            (asker ? std::string("the player is on the ") + screenName(asker->currentScene()) + " screen now"
                   : std::string("that scene is gone")));
        return;
    }
    switch (type) {
        case REWARD_TYPE::TICKET: {
            GameConstant::addTicket(1);
            // Told after the count has gone up, so a screen that reads it now gets the new number.
            asker->ticketsChanged();
            break;
        }
        case REWARD_TYPE::SKIPLEVEL:
            asker->skipLevelSuccess();
            break;
        case REWARD_TYPE::NULL_:
        case REWARD_TYPE::DOLLAR:
            break;
    }
}

void AdManager::RewardedVideoAvailabilityChangedEvent(bool) {}
void AdManager::RewardedVideoAdStartedEvent() {}
void AdManager::RewardedVideoAdEndedEvent() {}
void AdManager::RewardedVideoAdShowFailedEvent(const engine::AdError&) {}

// Just the surviving manager forwards this, so the network hears of each pause once even while a
// copy is being removed.
void AdManager::onApplicationPause(bool paused) {
    if (single_) engine::Services::ads().onApplicationPause(paused);
}

// No fields are registered, so content can place the component but cannot preset `rewardType`.
void AdManager::registerType() { engine::TypeBuilder<AdManager>("AdManager"); }

}  // namespace game
