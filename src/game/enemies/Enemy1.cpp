/*
 * Handles the death and the return shot of an ordinary enemy. Every kind of kill first passes
 * through countKill, which lets only one through, and then either collapses the body at once or,
 * for an explosion, leaves a countdown for update to finish. The return shot is delayed too, and
 * is dropped if the enemy dies or loses its alert in the meantime.
 */
#include "game/enemies/Enemy1.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/bullets/EnemyBullet.h"
#include "game/course/LevelRun.h"
#include "game/enemies/HitZone.h"

namespace game {

using engine::Log;
using engine::Vec2;
using engine::Vec3;

// Missing parts are logged here but tolerated later: each use checks its reference first, so an
// enemy without a ragdoll still dies and is removed.
void Enemy1::awake() {
    playerObject = engine().findWithTag("Player");
    levelRun = LevelRun::findQuietly(engine());
    enemyAnimation = get<engine::SkeletonAnimation>();
    ragdoll2D = get<engine::Ragdoll2D>();
    bodyBox = get<engine::BoxCollider>();
    isRemoveBodyBox = false;
    if (!bodyBox) Log::error("Enemy1 '" + entity().name() + "': no BoxCollider");
    if (!ragdoll2D) Log::error("Enemy1 '" + entity().name() + "': no Ragdoll2D; it will not collapse");
}

// The gate for all kills: true only for the first, so a second hit in the same frame neither
// counts again nor repeats the effects. A missing level run loses the count, not the death.
bool Enemy1::countKill() {
    if (IsDead) return false;
    if (levelRun)
        levelRun->countKill();
    else
        Log::error("Enemy1 '" + entity().name() + "': no GameController; the kill is not counted");
    IsDead = true;
    return true;
}

void Enemy1::onHitByBullet(Vec2 force, Vec2 bulletPos) {
    if (!countKill()) return;
    applyDeadEffect();
    if (ragdoll2D)
        if (engine::RigidBody* root = ragdoll2D->rootRigidBody()) root->setVelocity(force);
    spawnBlood(bulletPos);
    // Comes after countKill has set IsDead, so this enemy is no longer among the living when the
    // reach is examined.
    endSlowMotionIfLastInReach();
    disableHitZones();
}

void Enemy1::onHitByMetalBall() {
    if (!countKill()) return;
    // Crushed, the body collapses like any other kill rather than stand bleeding until it is removed.
    applyDeadEffect();
    spawnBlood(entity().position().xy());
    endSlowMotionIfLastInReach();
    disableHitZones();
}

void Enemy1::onHitByExplosion() {
    if (!countKill()) return;
    // Only arms the countdown; the body box stays enabled until update performs the collapse.
    isRemoveBodyBox = true;
    disableHitZones();
}

void Enemy1::update() {
    if (!isRemoveBodyBox) return;
    // Uses up the field itself. From 0.5 with frames of 0.25 s, the collapse comes on the second
    // update, and the entity is removed 3 s after that.
    delayedTime -= engine().time().deltaTime;
    if (delayedTime <= 0) {
        // Cleared so that the collapse runs once and later frames return at the top.
        isRemoveBodyBox = false;
        applyDeadEffect();
    }
}

void Enemy1::applyDeadEffect() {
    if (bodyBox) bodyBox->setEnabled(false);
    if (ragdoll2D) ragdoll2D->apply();
    engine().destroy(&entity(), kRemoveDelay);
}

// The animation starts at once while the shot waits, so the bullet leaves 0.3 s into the movement.
void Enemy1::shootBack() {
    invoke("shoot", kShootBackDelay);
    if (enemyAnimation) enemyAnimation->setAnimation(0, "shoot", false);
}

void Enemy1::shoot() {
    // A kill leaves the alert flag as it was, so the IsDead test is what stops a dead enemy's
    // pending shot.
    if (!playerObject || !prepareToShootBack || IsDead) return;
    prepareToShootBack = false;
    Vec3 aimAt = playerObject->position() + Vec3{kAimAheadOfPlayer, 0, 0};
    EnemyBullet::fire(entity(), "Enemy1", enemyBulletTemplate, aimAt, "lazer_shoot");
}

// Matches by name among direct children only; a hit zone that is renamed or nested deeper would
// stay active.
void Enemy1::disableHitZones() {
    for (engine::Entity* child : entity().children())
        if (child->name() == "HeadShot" || child->name() == "BodyShot") child->setActive(false);
}

void Enemy1::spawnBlood(Vec2 position) {
    if (!bloodTemplate) return;
    // Passing the enemy as the last argument parents the blood to it. Having no template is
    // accepted silently above, while a failed placement is logged.
    if (!engine().instantiate(bloodTemplate, Vec3{position, 0}, 0, &entity()))
        Log::error("Enemy1: the blood effect '" + bloodTemplate->name() + "' could not be placed");
}

void Enemy1::endSlowMotionIfLastInReach() {
    if (levelRun) levelRun->endSlowMotionIfReachIsClear();
}

void Enemy1::registerType() {
    engine::TypeBuilder<Enemy1>("Enemy1")
        .field("delayedTime", &Enemy1::delayedTime)
        .field("bloodTemplate", &Enemy1::bloodTemplate)
        .field("enemyBulletTemplate", &Enemy1::enemyBulletTemplate)
        .op("shoot", &Enemy1::shoot)
        .op("shootBack", &Enemy1::shootBack)
        .rule([](const Enemy1& enemy, engine::RuleContext& rules) {
            // Names the animation that shootBack plays, so this list must change together with it.
            HitZone::checkTarget(enemy.entity(), {"shoot"}, rules);
            if (!enemy.enemyBulletTemplate)
                rules.report(enemy, "enemyBulletTemplate", "an enemy needs a bullet to shoot back with");
        });
}

}  // namespace game
