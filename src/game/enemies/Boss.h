// The boss of a boss level: an enemy with hit points. Every bullet hit takes its damage off the boss and
// off the health bar and makes it flinch; at zero it collapses as a ragdoll, counts one kill and wins the
// level. Like an ordinary enemy it shoots back when the aim line leaves it on alert, unless hit first.
// Blasts, metal balls and arrows never act on it.
//
// Lifecycle: alive (idle; on alert; shot pending) → dead at `currentHP` ≤ 0 → destroyed 3 s later.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "game/enemies/HitZone.h"

namespace engine {
class BoxCollider;
class Ragdoll2D;
class SkeletonAnimation;
}  // namespace engine

namespace game {

class LevelRun;

class Boss : public engine::Component, public BossTarget {
  public:
    /// Game seconds between the shoot-back call and the shot.
    static constexpr float kShootBackDelay = 0.3f;
    /// Game seconds the dead boss stays in the scene.
    static constexpr float kRemoveDelay = 3.0f;
    /// The shot aims this far ahead of the player's origin along +x, world units.
    static constexpr float kAimAheadOfPlayer = 0.5f;
    /// Hit points of a boss unless its template says otherwise.
    static constexpr float kDefaultTotalHP = 20.0f;

    /// The boss's own ragdoll, found at creation, applied at death.
    engine::Ref<engine::Ragdoll2D> ragdoll2D;
    /// The boss's own box collider, found at creation, disabled at death.
    engine::Ref<engine::BoxCollider> bodyBox;
    /// The boss's skeleton, with the animations "hit" and "idle"; found at creation.
    engine::Ref<engine::SkeletonAnimation> bossAnimation;
    /// Blood effect created in the world at every hit.
    engine::TemplateRef bloodTemplate;
    /// On alert; cleared by every hit and when the boss fires.
    bool prepareToShootBack = false;
    /// The bullet the boss fires at the player.
    engine::TemplateRef enemyBulletTemplate;
    /// The entity tagged "Player", found at creation.
    engine::Ref<engine::Entity> playerObject;
    /// The scene controller, found at creation.
    engine::Ref<LevelRun> levelRun;
    /// Set at the kill, never cleared.
    bool IsDead = false;
    /// Hit points at creation.
    float totalHP = kDefaultTotalHP;
    /// Hit points left, `totalHP` at creation; may go below 0.
    float currentHP = kDefaultTotalHP;

    /// A bullet hit: clears the alert, takes `damage` off the boss and the bar, flinches, blood at
    /// `bulletPos` (world); at 0 or less one kill, the ragdoll thrown with `force` (m/s) and the level won.
    /// Nothing once dead.
    void onHitByBullet(engine::Vec2 force, engine::Vec2 bulletPos, float damage) override;
    /// Collider off, ragdoll on, removed 3 s later.
    void applyDeadEffect();
    /// Fires `kShootBackDelay` game seconds later if still on alert and alive then.
    void shootBack() override;
    /// Fires one enemy bullet at the player (only while on alert, alive, and with a player).
    void shoot();
    /// `prepareToShootBack`.
    bool isPreparedToShootBack() const override { return prepareToShootBack; }
    /// `IsDead`.
    bool isDead() const override { return IsDead; }
    /// Sets `prepareToShootBack`.
    void setPrepareToShootBack(bool prepared) override { prepareToShootBack = prepared; }

    void awake() override;

    /// Makes the class loadable from content as "Boss".
    static void registerType();
};

}  // namespace game
