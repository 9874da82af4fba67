/*
 * Each update probes just ahead of the shot and only then moves it. The kill comes from that probe
 * alone; the trigger and collision callbacks merely write to the log.
 */
#include "game/enemies/EnemyBullet.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/player/PlayerController.h"

namespace game {

using engine::Log;
using engine::Vec2;

void EnemyBullet::awake() {
    engine::Entity* player = engine().findWithTag("Player");
    // With no tagged player the reference stays null: the shot still flies and expires, but kills
    // nobody.
    playerController = player ? player->get<PlayerController>() : nullptr;
    engine().destroy(&entity(), kLifetime);
}

void EnemyBullet::update() {
    Vec2 here = entity().position().xy();
    if (auto* physics = engine().findSystem<engine::PhysicsSystem>())
        if (auto hit = physics->raycast(here, flyDirection, kLookAhead, collideLayer)) {
            Log::info(hit->entity().name());
            // A hit does not remove the shot, so the ray can hit again on later frames; the IsDead
            // test keeps playerDead from being repeated.
            if (playerController && !playerController->IsDead) playerController->playerDead();
        }
    // The path follows the entity's rotation, not `flyDirection`, so a shooter has to set both
    // alike. At throwForce 10 and a 0.02 s frame the step is 0.2 units.
    Vec2 step = entity().transformDirection({1, 0}).normalized() * (throwForce * engine().time().deltaTime);
    entity().setPosition(entity().position() + engine::Vec3{step, 0});
}

void EnemyBullet::onTriggerEnter(engine::Collider& other) {
    Log::info("EnemyBullet entered " + other.entity().name());
}

void EnemyBullet::onCollisionStart(const engine::Collision& collision) {
    Log::info("EnemyBullet touched " + collision.otherEntity().name());
}

void EnemyBullet::registerType() {
    engine::TypeBuilder<EnemyBullet>("EnemyBullet")
        .field("throwForce", &EnemyBullet::throwForce)
        .field("collideLayer", &EnemyBullet::collideLayer);
}

}  // namespace game
