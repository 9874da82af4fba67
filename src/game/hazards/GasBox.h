// A gas box: a level object that explodes a short fuse after a player's bullet (or another box's blast)
// reaches it, leaving a short-lived blast area half a unit below it and a visual explosion.
//
// Lifecycle: idle → burning (`allowBlow`, `delayedTime` counting down on game time) → exploded (destroyed).
//
// Floor: the hazards floor: gas boxes, switches, metal balls, arrow guns. It stands on enemies (their
// victims) and below.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "game/course/HintTarget.h"

namespace game {

class GasBox : public engine::Component, public HintTarget {
  public:
    /// Game seconds of a fresh fuse.
    static constexpr float kFuseSeconds = 0.1f;
    /// The blast area sits this far below the box, world units.
    static constexpr float kBlastDrop = 0.5f;

    /// The blast area (an Explosion with a trigger area); none leaves the blast out.
    engine::TemplateRef explosionRange;
    /// The visual explosion; none leaves it out.
    engine::TemplateRef effectExplosion;
    /// The fuse is burning.
    bool allowBlow = false;
    /// Fuse time left, game seconds.
    float delayedTime = kFuseSeconds;

    /// Lights the fuse; a fuse already burning keeps its time left.
    void blow();
    /// The explosion: the blast area and the effect are created and the box is destroyed.
    void delayedBlow();
    /// Moves the box into the physics layer "DisableCollision" (for the scene or an animation event).
    void disableCollision();

    void start() override;
    void update() override;

    /// A gas box, pending until its fuse is lit; the hint points at the box.
    Kind hintKind() const override { return Kind::GAS_BOX; }
    bool hintPending() const override { return !allowBlow; }
    engine::Vec3 hintPosition() const override;

    /// Makes the class loadable from content as "GasBox".
    static void registerType();
};

}  // namespace game
