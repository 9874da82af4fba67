#include "game/bullets/PlayerBullet.h"

#include <cmath>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"

namespace game {

using engine::Log;
using engine::Vec2;

engine::RigidBody* PlayerBullet::body() const { return get<engine::RigidBody>(); }

Vec2 PlayerBullet::velocity() const {
    engine::RigidBody* rb = body();
    return rb ? rb->getVelocity() : Vec2{};
}

void PlayerBullet::fly(Vec2 direction) {
    pointAlong(direction);
    if (engine::RigidBody* rb = body())
        rb->setVelocity(direction * throwForce);
    else
        Log::error("PlayerBullet on '" + entity().name() + "': no RigidBody to fly");
}

void PlayerBullet::update() {
    engine::RigidBody* rb = body();
    if (!rb) return;
    rb->setVelocity(rb->getVelocity().normalized() * throwForce);
    lastVelocity = rb->getVelocity();
    // A plain collider turns the flight through the physics response alone; the sprite follows it here.
    pointAlong(lastVelocity);
}

void PlayerBullet::pointAlong(Vec2 heading) {
    if (heading.lengthSquared() == 0) return;
    float degrees = std::atan2(heading.y, heading.x) * engine::kRadToDeg;
    // Only a real turn is written: each write teleports the body at the next step.
    if (std::abs(std::remainder(degrees - entity().rotation(), 360.0f)) > kTurnTolerance)
        entity().setRotation(degrees);
}

void PlayerBullet::onCollisionStart(const engine::Collision& collision) {
    engine::Entity& other = collision.otherEntity();
    Log::info("PlayerBullet touched " + other.name());
    if (other.tag() != "ReflectObjects" || collision.contactCount < 1) return;
    engine::RigidBody* rb = body();
    if (!rb) return;
    Vec2 v = engine::reflect(lastVelocity, collision.contacts[0].normal);
    rb->setVelocity(v);
    pointAlong(v);
}

void PlayerBullet::onTriggerEnter(engine::Collider& other) {
    engine::Entity& e = other.entity();
    Log::info("PlayerBullet entered " + e.name());
    if (e.tag() != "GasBox") return;
    // The gas box belongs to the hazards; it is reached by its operation name so bullets need no header of
    // it.
    for (const auto& c : e.components())
        if (c->isAlive() && c->type().name == "GasBox") {
            c->callOperation("blow");
            return;
        }
    Log::warning("PlayerBullet: '" + e.name() + "' is tagged GasBox but has no GasBox");
}

void PlayerBullet::registerType() {
    engine::TypeBuilder<PlayerBullet>("PlayerBullet")
        .field("throwForce", &PlayerBullet::throwForce)
        .field("attackDamage", &PlayerBullet::attackDamage);
}

}  // namespace game
