// An ordinary enemy: stands still until it is killed (bullet, arrow, metal ball, explosion), counting one
// kill and collapsing as a ragdoll, or until it is put on alert and shoots back at the player.
//
// Lifecycle: alive → (on alert → shot pending → fires) … → dead (collapsed at once, after `delayedTime` for
// an explosion, or crushed without a ragdoll) → destroyed 3 s after the collapse or the crush.
//
// Floor: the enemies floor: enemies, the boss, their hit zones. It stands on bullets (and below); the run
// is reached through LevelRun, the player never by name. Hazards and the player stand on it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"

namespace engine {
class BoxCollider;
class Ragdoll2D;
class SkeletonAnimation;
}  // namespace engine

namespace game {

class LevelRun;

class Enemy1 : public engine::Component {
  public:
    /// Game seconds between the shoot-back call and the shot.
    static constexpr float kShootBackDelay = 0.3f;
    /// Game seconds a dead enemy stays in the scene after its collapse or crush.
    static constexpr float kRemoveDelay = 3.0f;
    /// The shot aims this far ahead of the player's origin along +x, world units.
    static constexpr float kAimAheadOfPlayer = 0.5f;

    /// The enemy's own ragdoll, found at creation, applied at death.
    engine::Ref<engine::Ragdoll2D> ragdoll2D;
    /// The enemy's own box collider, found at creation, disabled at death.
    engine::Ref<engine::BoxCollider> bodyBox;
    /// The enemy's skeleton, found at creation.
    engine::Ref<engine::SkeletonAnimation> enemyAnimation;
    /// Game seconds between an explosion kill and the collapse.
    float delayedTime = 0.5f;
    /// A delayed collapse is pending.
    bool isRemoveBodyBox = false;
    /// Blood effect created at a bullet or metal-ball kill.
    engine::TemplateRef bloodTemplate;
    /// On alert: a pending shot fires only while this is true; cleared when the enemy fires.
    bool prepareToShootBack = false;
    /// The enemy bullet template.
    engine::TemplateRef enemyBulletTemplate;
    /// The entity tagged "Player", found at creation.
    engine::Ref<engine::Entity> playerObject;
    /// The scene controller, found at creation.
    engine::Ref<LevelRun> levelRun;
    /// Set at the kill, never cleared.
    bool IsDead = false;

    /// A bullet (from a hit zone, `force` a quarter of its velocity) or an arrow (its unit direction) killed
    /// the enemy: one kill, the ragdoll thrown with `force` (m/s), blood at `bulletPos` (world), the hit
    /// zones off, and slow motion ends when nobody in reach is left alive. Nothing when already dead.
    void onHitByBullet(engine::Vec2 force, engine::Vec2 bulletPos);
    /// A metal ball crushed the enemy: one kill, collider and hit zones off, collapsed as a ragdoll, blood,
    /// removed 3 s later. Nothing when already dead.
    void onHitByMetalBall();
    /// An explosion killed the enemy: one kill now, the hit zones off, the collapse `delayedTime` later.
    void onHitByExplosion();
    /// Collider off, ragdoll on, removed 3 s later.
    void applyDeadEffect();
    /// Plays "shoot" and fires `kShootBackDelay` game seconds later if still on alert and alive then.
    void shootBack();
    /// Fires one enemy bullet at the player (only while on alert, alive, and with a player).
    void shoot();

    void awake() override;
    void update() override;

    /// Makes the class loadable from content as "Enemy1".
    static void registerType();

  private:
    /// Deactivates the direct children named "HeadShot" and "BodyShot".
    void disableHitZones();
    /// Blood from `bloodTemplate` at `position` (world), unrotated, under the enemy.
    void spawnBlood(engine::Vec2 position);
    /// One kill for the level; false when the enemy was already dead.
    bool countKill();
    /// Ends slow motion when no enemy in the player's reach is left alive.
    void endSlowMotionIfLastInReach();
};

}  // namespace game
