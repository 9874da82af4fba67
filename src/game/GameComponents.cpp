/*
 * Calls the static registration of each listed component class, after which scenes and templates
 * can name them. It keeps no state; a new component that content should create needs both its
 * include and its line here.
 */
#include "game/GameComponents.h"

#include "game/ads/AdManager.h"
#include "game/audio/SoundManager.h"
#include "game/flow/GameController.h"
#include "game/flow/Node.h"
#include "game/flow/NodeContainer.h"
#include "game/flow/SmoothCamera.h"
#include "game/player/PlayerController.h"
#include "game/screens/ToastMessage.h"
#include "game/screens/UIScaleAnimation.h"

namespace game {

void registerGameComponents() {
    Node::registerType();
    NodeContainer::registerType();
    GameController::registerType();
    SmoothCamera::registerType();
    PlayerController::registerType();
    AdManager::registerType();
    SoundManager::registerType();
    ToastMessage::registerType();
    UIScaleAnimation::registerType();
}

}  // namespace game
