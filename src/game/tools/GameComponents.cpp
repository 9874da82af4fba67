/*
 * Calls the static registerType of one component class after another, and does nothing else: no
 * state is kept here and no result is returned. The classes come from the game's separate areas
 * (course, player, enemies, hazards, screens and so on), which is why the include list is long.
 * Registration happens by an explicit call and not while static objects are being initialised, so
 * it takes place at a moment the caller chooses. That moment has to come before the first template
 * or scene that names one of these classes is loaded.
 */
#include "game/tools/GameComponents.h"

#include "game/ads/AdManager.h"
#include "game/audio/SoundManager.h"
#include "game/bullets/EnemyBullet.h"
#include "game/bullets/PlayerBullet.h"
#include "game/course/Node.h"
#include "game/course/NodeContainer.h"
#include "game/enemies/BodyShotCheck.h"
#include "game/enemies/Boss.h"
#include "game/enemies/BossHPBar.h"
#include "game/enemies/Enemy1.h"
#include "game/enemies/HeadShotCheck.h"
#include "game/enemies/HeadshotMarker.h"
#include "game/flow/GameController.h"
#include "game/flow/SmoothCamera.h"
#include "game/hazards/ArrowGun.h"
#include "game/hazards/Explosion.h"
#include "game/hazards/ExplosionEffect.h"
#include "game/hazards/GasBox.h"
#include "game/hazards/GunArrowBullet.h"
#include "game/hazards/MetalBall.h"
#include "game/hazards/MetalBallCollideCheck.h"
#include "game/hazards/SwitchFindItem.h"
#include "game/hazards/SwitchTrigger.h"
#include "game/player/EnemyInRangeCheck.h"
#include "game/player/PlayerController.h"
#include "game/player/ReflectRays.h"
#include "game/screens/BulletUI.h"
#include "game/screens/CharacterConfirmDialog.h"
#include "game/screens/CharacterUI.h"
#include "game/screens/DebugDisplay.h"
#include "game/screens/FPSDisplay.h"
#include "game/screens/GachaConfirmDialog.h"
#include "game/screens/LevelInfo.h"
#include "game/screens/PanelCharacter.h"
#include "game/screens/PanelGacha.h"
#include "game/screens/PanelLoseGame.h"
#include "game/screens/PanelSetting.h"
#include "game/screens/PanelWinGame.h"
#include "game/screens/SlotGacha.h"
#include "game/screens/ToastMessage.h"
#include "game/screens/TutorialHint.h"
#include "game/screens/UIScaleAnimation.h"

namespace game {

// A class takes part through two entries in this file: its include above and its registerType call
// below. The include alone registers nothing.
void registerGameComponents() {
    Node::registerType();
    NodeContainer::registerType();
    GameController::registerType();
    SmoothCamera::registerType();
    PlayerController::registerType();
    ReflectRays::registerType();
    PlayerBullet::registerType();
    EnemyInRangeCheck::registerType();
    Enemy1::registerType();
    HeadShotCheck::registerType();
    HeadshotMarker::registerType();
    BodyShotCheck::registerType();
    EnemyBullet::registerType();
    BulletUI::registerType();
    AdManager::registerType();
    SoundManager::registerType();
    ToastMessage::registerType();
    TutorialHint::registerType();
    UIScaleAnimation::registerType();
    LevelInfo::registerType();
    PanelWinGame::registerType();
    PanelLoseGame::registerType();
    PanelSetting::registerType();
    PanelCharacter::registerType();
    CharacterUI::registerType();
    CharacterConfirmDialog::registerType();
    PanelGacha::registerType();
    SlotGacha::registerType();
    GachaConfirmDialog::registerType();
    DebugDisplay::registerType();
    FPSDisplay::registerType();
    // The calls are grouped only loosely by area: Boss and its bar stand here, far from Enemy1, so
    // look for the class name before adding a line.
    Boss::registerType();
    BossHPBar::registerType();
    // From here to the end come the hazards, the helper components beside the main ones included,
    // since each class is registered on its own.
    GasBox::registerType();
    Explosion::registerType();
    ExplosionEffect::registerType();
    SwitchTrigger::registerType();
    SwitchFindItem::registerType();
    MetalBall::registerType();
    MetalBallCollideCheck::registerType();
    ArrowGun::registerType();
    GunArrowBullet::registerType();
}

}  // namespace game
