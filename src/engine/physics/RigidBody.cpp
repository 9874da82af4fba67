/*
 * Keeps a body's settings in the component's fields and, once a body exists, mirrors changes into
 * the physics world. The pointer `system_` decides which applies: while it is null, setters store
 * only the field; afterwards they also forward the value through `id_`. The first enable attaches
 * the component, later switches only turn the body on or off, and destruction detaches it.
 */
#include "engine/physics/RigidBody.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {
namespace {

// What Box2D can take from content: it aborts on negative damping, and speeds or masses far beyond the
// game's (3 m/s, 20 kg) only make the solver explode. Each range is a hundredfold or more of any real use.
constexpr NumberRange kGravityScaleRange{-100, 100};
constexpr NumberRange kMassRange{0, 1e6};
constexpr NumberRange kDampingRange{0, 1000};
constexpr NumberRange kVelocityRange{-1000, 1000};

}  // namespace

void RigidBody::registerType() {
    TypeBuilder<RigidBody>("RigidBody")
        .enumField("bodyType", &RigidBody::bodyType,
                   {{"Static", int(BodyType::Static)},
                    {"Kinematic", int(BodyType::Kinematic)},
                    {"Dynamic", int(BodyType::Dynamic)}})
        .field("gravityScale", &RigidBody::gravityScale, kGravityScaleRange)
        .field("mass", &RigidBody::mass, kMassRange)
        .field("linearDamping", &RigidBody::linearDamping, kDampingRange)
        .field("angularDamping", &RigidBody::angularDamping, kDampingRange)
        .field("fixedRotation", &RigidBody::fixedRotation)
        .field("continuous", &RigidBody::continuous)
        .field("velocity", &RigidBody::velocity, kVelocityRange);
}

// Gravity and contacts change the world's velocity but not the field, which keeps the last value
// set here.
Vec2 RigidBody::getVelocity() const { return system_ ? system_->world().velocity(id_) : velocity; }

void RigidBody::setVelocity(Vec2 v) {
    velocity = v;
    if (system_) system_->world().setVelocity(id_, v);
}

void RigidBody::setBodyType(BodyType type) {
    bodyType = type;
    if (system_) system_->world().setBodyType(id_, type);
}

void RigidBody::setGravityScale(float scale) {
    gravityScale = scale;
    if (system_) system_->world().setGravityScale(id_, scale);
}

float RigidBody::getMass() const { return system_ ? system_->world().mass(id_) : 0.0f; }

void RigidBody::setMass(float kilograms) {
    mass = kilograms;
    if (system_) system_->world().setMass(id_, kilograms);
}

// The body's pose wins over the entity's, so an entity moved since the last sync still reports the
// old place.
Vec2 RigidBody::worldPosition() const {
    if (system_) return system_->world().position(id_);
    Affine2 m = entity().localToWorld();
    return {m.tx, m.ty};
}

void RigidBody::onEnable() {
    if (system_) {
        system_->world().setBodyEnabled(id_, true);
        return;
    }
    // If no system is found, `system_` stays null: setters keep storing fields, and the next
    // enable tries again.
    if (PhysicsSystem* physics = engine().findSystem<PhysicsSystem>())
        physics->attach(*this);
    else
        Log::error("physics: rigid body on '" + entity().name() + "' but the engine has no physics system");
}

void RigidBody::onDisable() {
    // The handle and `system_` are kept, so settings changed while disabled still reach the body.
    if (system_) system_->world().setBodyEnabled(id_, false);
}

void RigidBody::onDestroy() {
    if (system_) system_->detach(*this);
}

}  // namespace engine
