#include "game/ads/AdManager.h"

#include "engine/audio/Audio.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "game/flow/GameConstant.h"
#include "game/flow/GameController.h"
#include "game/screens/PanelGacha.h"

namespace game {

using engine::Log;

void AdManager::awake() { _MakeSingleInstance(); }

void AdManager::_MakeSingleInstance() {
    if (engine().findAllWithTag("AdManager").size() >= 2) {
        engine().destroy(&entity());
        return;
    }
    single_ = true;
    engine().keepAlive(&entity());
}

void AdManager::start() {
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

void AdManager::ShowRewardAd(REWARD_AD_PLACEMENT, REWARD_TYPE rType) {
    rewardType = rType;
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
    switch (rewardType) {
        case REWARD_TYPE::TICKET: {
            GameConstant::addTicket(1);
            engine::Entity* holder = engine().findWithTag("GameController");
            GameController* controller = holder ? holder->get<GameController>() : nullptr;
            engine::Entity* panel = controller ? controller->panelGacha.get() : nullptr;
            if (panel && panel->activeInHierarchy())
                if (auto* gacha = panel->get<PanelGacha>()) gacha->updateUI();
            break;
        }
        case REWARD_TYPE::SKIPLEVEL: {
            engine::Entity* holder = engine().findWithTag("GameController");
            if (GameController* controller = holder ? holder->get<GameController>() : nullptr)
                controller->skipLevelSuccess();
            else
                Log::error("AdManager: no GameController to skip the level with");
            break;
        }
        case REWARD_TYPE::NULL_:
        case REWARD_TYPE::DOLLAR:
            break;
    }
    rewardType = REWARD_TYPE::NULL_;
}

void AdManager::RewardedVideoAvailabilityChangedEvent(bool) {}
void AdManager::RewardedVideoAdStartedEvent() {}
void AdManager::RewardedVideoAdEndedEvent() {}
void AdManager::RewardedVideoAdShowFailedEvent(const engine::AdError&) {}

void AdManager::onApplicationPause(bool paused) {
    if (single_) engine::Services::ads().onApplicationPause(paused);
}

void AdManager::registerType() { engine::TypeBuilder<AdManager>("AdManager"); }

}  // namespace game
