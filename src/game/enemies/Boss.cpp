/*
 * Runs the boss's fight: hits wear its hit points down while alerts make it fire back after a
 * delay. Each hit is also passed to the level run, which shows it on the bar and receives the kill
 * and the win. The two paths meet in the alert flag and IsDead, which a delayed shot checks again
 * before it fires.
 */
#include "game/enemies/Boss.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/bullets/EnemyBullet.h"
#include "game/course/LevelRun.h"

namespace game {

using engine::Log;
using engine::Vec2;
using engine::Vec3;

// The hit points are filled here from totalHP, so a total changed later does not alter currentHP.
void Boss::awake() {
    playerObject = engine().findWithTag("Player");
    levelRun = LevelRun::findQuietly(engine());
    bossAnimation = get<engine::SkeletonAnimation>();
    ragdoll2D = get<engine::Ragdoll2D>();
    bodyBox = get<engine::BoxCollider>();
    currentHP = totalHP;
}

void Boss::onHitByBullet(Vec2 force, Vec2 bulletPos, float damage) {
    if (IsDead) return;
    // A hit cancels a shot that is already pending, since shoot finds the alert gone.
    prepareToShootBack = false;
    currentHP -= damage;
    if (bossAnimation) {
        bossAnimation->setAnimation(0, "hit", false);
        // Queued behind the flinch, so the boss returns to its idle loop once "hit" has played.
        bossAnimation->addAnimation(0, "idle", true, 0);
    }
    if (levelRun)
        levelRun->decreaseBossHP(damage);
    else
        Log::error("Boss '" + entity().name() + "': no GameController; the hit is neither shown nor counted");
    if (bloodTemplate) engine().instantiate(bloodTemplate, Vec3(bulletPos));
    // With 20 hit points and 5 damage a hit, three hits leave 5 and return here; the fourth
    // reaches 0 and goes on to the kill.
    if (currentHP > 0) return;

    if (levelRun) levelRun->countKill();
    IsDead = true;
    // The ragdoll is applied before its root body is given the velocity, so the throw acts on the
    // collapsed body.
    applyDeadEffect();
    if (ragdoll2D)
        if (engine::RigidBody* root = ragdoll2D->rootRigidBody()) root->setVelocity(force);
    if (levelRun) levelRun->winGame();
}

void Boss::applyDeadEffect() {
    if (bodyBox) bodyBox->setEnabled(false);
    if (ragdoll2D)
        ragdoll2D->apply();
    else
        Log::error("Boss '" + entity().name() + "': no Ragdoll2D; it dies without collapsing");
    engine().destroy(&entity(), kRemoveDelay);
}

void Boss::shootBack() { invoke("shoot", kShootBackDelay); }

void Boss::shoot() {
    // The state may have changed during the delay, so it is checked at the moment of firing.
    // Clearing the alert next means a second pending call fires nothing.
    if (!playerObject || !prepareToShootBack || IsDead) return;
    prepareToShootBack = false;
    Vec3 aimAt = playerObject->position() + Vec3(kAimAheadOfPlayer, 0, 0);
    if (EnemyBullet::fire(entity(), "Boss", enemyBulletTemplate, aimAt, "pistol_shoot"))
        Log::info("shootBack");
}

void Boss::registerType() {
    engine::TypeBuilder<Boss>("Boss")
        .field("bloodTemplate", &Boss::bloodTemplate)
        .field("prepareToShootBack", &Boss::prepareToShootBack)
        .field("enemyBulletTemplate", &Boss::enemyBulletTemplate)
        .field("totalHP", &Boss::totalHP)
        .op("shoot", &Boss::shoot)
        .rule([](const Boss& boss, engine::RuleContext& rules) {
            HitZone::checkTarget(boss.entity(), {"hit", "idle"}, rules);
            if (!(boss.totalHP > 0)) rules.report(boss, "totalHP", "a boss needs positive hit points");
        });
}

}  // namespace game
