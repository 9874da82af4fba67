// A physics body on an entity: the entity's colliders (and those of descendants without a body of their
// own) move with it. Dynamic bodies are moved by the world and write their pose back to the entity after
// each step; moving the entity yourself teleports the body at the next step.
//
// Settings made before the body exists (before the component is first enabled) are kept and applied then.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;
class PhysicsSystem;

class RigidBody : public Component {
  public:
    /// Dynamic: gravity and contacts move it. Kinematic: moves only by its velocity. Static: never moves.
    BodyType bodyType = BodyType::Dynamic;
    /// Multiplies gravity for this body (0: floats).
    float gravityScale = 1;
    /// Kilograms; 0 takes the mass from the colliders' density and area.
    float mass = 0;
    /// Velocity lost per second, as a fraction.
    float linearDamping = 0;
    /// Turning speed lost per second, as a fraction.
    float angularDamping = 0;
    /// The body never turns.
    bool fixedRotation = false;
    /// Continuous collision detection, for fast small bodies (bullets).
    bool continuous = false;
    /// Velocity at creation, metres per second.
    Vec2 velocity;

    /// Registers the class and its fields with the content loader.
    static void registerType();

    /// Metres per second (the creation velocity before the body exists).
    Vec2 getVelocity() const;
    /// Metres per second; wakes the body.
    void setVelocity(Vec2 v);
    /// Switches the body type at run time.
    void setBodyType(BodyType type);
    /// True for a kinematic body.
    bool isKinematic() const { return bodyType == BodyType::Kinematic; }
    /// True: kinematic; false: dynamic.
    void setKinematic(bool kinematic) { setBodyType(kinematic ? BodyType::Kinematic : BodyType::Dynamic); }
    /// Multiplies gravity for this body.
    void setGravityScale(float scale);
    /// Kilograms as the world has it (0 for static and kinematic bodies, or before the body exists).
    float getMass() const;
    /// Fixes the mass in kilograms (0: from density again).
    void setMass(float kilograms);
    /// World position of the body (the entity's position before the body exists).
    Vec2 worldPosition() const;
    /// Handle in the physics world; null before the component is first enabled.
    BodyId id() const { return id_; }

    /// Creates the body the first time, enables it after that.
    void onEnable() override;
    /// Disables the body: it and its colliders take no part until enabled again.
    void onDisable() override;
    /// Removes the body; its colliders move to the next body up or to static bodies of their own.
    void onDestroy() override;

  private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    BodyId id_;
    unsigned syncedVersion_ = ~0u;  // the entity's transform version when the body was last placed or wrote
    bool dirty_ = false;            // to be placed at its entity's pose at the next sync
    float z_ = 0;                   // world depth, kept through write-backs
    std::vector<Collider*> colliders_;  // the colliders on this body
};

}  // namespace engine
