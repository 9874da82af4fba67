/*
 * Flies a fired arrow and reports the enemies ahead of it. fly() raises isShoot, stores the ray's
 * direction and schedules the removal; from then on update() first casts the ray, then moves the
 * arrow.
 */
#include "game/hazards/GunArrowBullet.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMaskField.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/enemies/Enemy1.h"

namespace game {

void GunArrowBullet::fly(engine::Vec2 dir) {
    isShoot = true;
    flyDirection = dir;
    // The removal time also sets the range: 20 units per second for 0.5 s is 10 units.
    destroyBullet();
}

void GunArrowBullet::destroyBullet() { engine().destroy(&entity(), kLifetime); }

void GunArrowBullet::update() {
    if (!isShoot) return;
    engine::Engine& eng = engine();
    if (auto* physics = eng.findSystem<engine::PhysicsSystem>()) {
        if (auto hit = physics->raycast(entity().position().xy(), flyDirection, kLookAhead, collideLayer)) {
            engine::Entity& victim = hit->entity();
            engine::Log::info("GunArrowBullet: " + victim.name());
            if (victim.tag() == "Enemy")
                if (Enemy1* enemy = victim.get<Enemy1>()) enemy->onHitByBullet(flyDirection, hit->point);
        }
    }
    // The movement follows the entity's rotation, while flyDirection steers only the ray, so the
    // caller of fly() must pass the direction the arrow is turned to.
    engine::Vec2 heading = engine::directionFromDegrees(entity().rotation());
    entity().setPosition(entity().position() + engine::Vec3(heading * (throwForce * eng.time().deltaTime)));
}

void GunArrowBullet::registerType() {
    engine::TypeBuilder<GunArrowBullet>("GunArrowBullet")
        .field("collideLayer", &GunArrowBullet::collideLayer)
        .field("flyDirection", &GunArrowBullet::flyDirection)
        .field("throwForce", &GunArrowBullet::throwForce);
}

}  // namespace game
