// A switch: a lever that a player's bullet flips once, releasing the contraption its detector found (a
// metal ball or an arrow gun, as `itemType` says).
//
// Lifecycle: ready → spent (`isTrigger`, lever at −37 degrees); it never resets.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "game/course/HintTarget.h"

namespace game {

class SwitchTrigger : public engine::Component, public HintTarget {
  public:
    /// Which kind of contraption a switch releases.
    enum class ITEM_TYPE { METAL_BALL = 0, ARROW_GUN = 1 };
    /// Local rotation of a flipped lever, degrees.
    static constexpr float kFlippedRotation = -37.0f;

    /// The kind of contraption this switch releases.
    ITEM_TYPE itemType = ITEM_TYPE::METAL_BALL;
    /// The switch has been used.
    bool isTrigger = false;
    /// The metal-ball contraption (carrying MetalBall) its detector found last.
    engine::Ref<engine::Entity> metalBall;
    /// The arrow-gun contraption (carrying ArrowGun) its detector found last.
    engine::Ref<engine::Entity> arrowGun;

    /// Uses the switch once: releases the found contraption of `itemType` and flips the lever.
    void triggerTheSwitch();
    /// Stores `ballObject` in `metalBall`.
    void setBallObject(engine::Entity* ballObject) { metalBall = ballObject; }
    /// Stores `gunObject` in `arrowGun`.
    void setArrowGunObject(engine::Entity* gunObject) { arrowGun = gunObject; }

    void start() override;
    /// A player bullet (tag "Bullet") entering the lever uses the switch.
    void onTriggerEnter(engine::Collider& other) override;

    /// A switch, pending until used; the hint points at the lever.
    Kind hintKind() const override { return Kind::SWITCH; }
    bool hintPending() const override { return !isTrigger; }
    engine::Vec3 hintPosition() const override;

    /// Makes the class loadable from content as "SwitchTrigger".
    static void registerType();
};

}  // namespace game
