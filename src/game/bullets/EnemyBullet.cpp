/*
 * Moves a bullet by hand each frame and asks the physics world directly what it has met; the
 * trigger and collision callbacks only log. fire() builds, aims and turns the bullet, and update()
 * then checks the way up to the present position before taking the next step. What one update
 * records about bullet and player is where the next one's sweep starts.
 */
#include "game/bullets/EnemyBullet.h"

#include <cmath>
#include <optional>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/audio/SoundManager.h"
#include "game/course/LevelRun.h"

namespace game {

using engine::Log;
using engine::Vec2;

void EnemyBullet::awake() {
    player = engine().findWithTag("Player");
    // May be null, in which case a hit is logged but kills nobody.
    levelRun = LevelRun::findQuietly(engine());
    engine().destroy(&entity(), kLifetime);
}

void EnemyBullet::update() {
    Vec2 here = entity().position().xy();
    std::optional<Vec2> place = playerPlace();
    if (auto* physics = engine().findSystem<engine::PhysicsSystem>()) {
        // Seen from the player, the bullet came from its last look moved by however far the player went.
        Vec2 from = here;
        // Example along x: the bullet went from 5 to 4.8 while the player ran from 4 to 4.3. The
        // start shifts by 0.3 to 5.3, so the sweep covers 0.5 units instead of 0.2. On the first
        // look the start is `here` itself, and if the player's place is unknown now or was last
        // time, the bullet's own path is used unshifted.
        if (looked_) from = lastLook_ + (place && lastPlayerPlace_ ? *place - *lastPlayerPlace_ : Vec2{});
        if (engine::Collider* hit = meet(*physics, from, here)) {
            Log::info(hit->entity().name());
            if (levelRun) levelRun->killPlayer();
        }
    }
    // Recorded before the move, so the step taken below is what the next update sweeps. Saving
    // after setPosition() would leave that step unchecked.
    looked_ = true;
    lastLook_ = here;
    lastPlayerPlace_ = place;
    // Flight follows the entity's rotation, not flyDirection, which only aims the look-ahead.
    // Normalizing keeps the speed at throwForce: 10 units per second over a 0.02 s frame is a step
    // of 0.2.
    Vec2 step = entity().transformDirection({1, 0}).normalized() * (throwForce * engine().time().deltaTime);
    entity().setPosition(entity().position() + engine::Vec3{step, 0});
}

engine::Entity* EnemyBullet::fire(const engine::Entity& shooter, std::string_view who,
                                  const engine::TemplateRef& bulletTemplate, engine::Vec3 aimAt,
                                  const std::string& sound) {
    auto shooterName = [&] { return std::string(who) + " '" + shooter.name() + "'"; };
    if (!bulletTemplate) {
        Log::error(shooterName() + ": no enemyBulletTemplate; it cannot fire");
        return nullptr;
    }
    engine::Vec3 from = shooter.position();
    engine::Entity* bullet = shooter.engine().instantiate(bulletTemplate, from);
    if (!bullet) return nullptr;  // the template's own build reported why
    engine::Vec3 v = aimAt - from;
    if (EnemyBullet* shot = bullet->get<EnemyBullet>())
        shot->flyDirection = v.normalized().xy();
    else
        Log::error(shooterName() + ": its bullet '" + bullet->name() + "' has no EnemyBullet");
    // This turn is what sends the bullet towards `aimAt`, because update() moves along the local x
    // axis. A target straight below gives -90 degrees.
    bullet->setRotation(std::atan2(v.y, v.x) * engine::kRadToDeg);
    SoundManager::PlaySound(sound, true);
    return bullet;
}

std::optional<Vec2> EnemyBullet::playerPlace() const {
    const engine::Collider* body = player ? player->get<engine::Collider>() : nullptr;
    // A collider without an id is not in the physics world, so it gives no place to measure from
    // and the sweep falls back to the bullet's own path.
    if (!body || !body->isAlive() || !body->id()) return std::nullopt;
    auto [lo, hi] = body->bounds();
    return (lo + hi) * 0.5f;
}

engine::Collider* EnemyBullet::meet(engine::PhysicsSystem& physics, Vec2 from, Vec2 here) const {
    if (engine::Collider* inside = physics.overlapPoint(from, collideLayer)) return inside;
    Vec2 path = here - from;
    // The path has no length on the first look, or when bullet and player moved alike, and so
    // gives no direction to cast in; the look-ahead then decides alone.
    if (float length = path.length(); length > 0)
        if (auto hit = physics.raycast(from, path, length, collideLayer)) return hit->collider;
    if (auto hit = physics.raycast(here, flyDirection, kLookAhead, collideLayer)) return hit->collider;
    return nullptr;
}

void EnemyBullet::onTriggerEnter(engine::Collider& other) {
    Log::info("EnemyBullet entered " + other.entity().name());
}

void EnemyBullet::onCollisionStart(const engine::Collision& collision) {
    Log::info("EnemyBullet touched " + collision.otherEntity().name());
}

void EnemyBullet::registerType() {
    // Only these two fields come from content; flyDirection, player and levelRun are filled in at
    // run time.
    engine::TypeBuilder<EnemyBullet>("EnemyBullet")
        .field("throwForce", &EnemyBullet::throwForce)
        .field("collideLayer", &EnemyBullet::collideLayer);
}

}  // namespace game
