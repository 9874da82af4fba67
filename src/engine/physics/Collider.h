// Base of the collider components: a shape on the entity that belongs to the nearest RigidBody on the
// entity or its ancestors, or, with none, to a static body of its own that follows the entity's transform.
//
// The shape follows the entity's world transform, scale (and mirror) included; the collider's layer is its
// entity's layer. Disabling the component or deactivating the entity switches the shape off (trigger
// overlaps end with an exit at the next step); destroying it removes the shape without an exit. Shape
// fields are read when the collider is first enabled; call `refreshShape()` after changing them.
#pragma once

#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class PhysicsSystem;
class RigidBody;

class Collider : public Component {
  public:
    /// A trigger reports overlaps through onTriggerEnter/onTriggerExit and pushes nothing.
    bool isTrigger = false;
    /// Shape offset from the entity's origin, in the entity's local units.
    Vec2 offset;
    /// Kilograms per square metre (gives a dynamic body its mass unless the body fixes one).
    float density = 1;
    /// Coulomb friction coefficient, 0 (ice) upwards.
    float friction = 0.4f;
    /// Restitution: 0 stops dead, 1 bounces back at full speed.
    float bounciness = 0;
    /// Colliders sharing a non-zero group never touch each other (the parts of one ragdoll); take a fresh
    /// group from `PhysicsWorld::newGroup()`. Read when the shape is built.
    int collisionGroup = 0;

    /// The body this collider moves with, or null when it has a static body of its own.
    RigidBody* attachedRigidBody() const { return owner_; }
    /// Handle in the physics world; null while the collider is not set up (never enabled, or a degenerate
    /// shape).
    ColliderId id() const { return id_; }
    /// World bounding box (lower, upper corner); empty while the collider is not set up.
    std::pair<Vec2, Vec2> bounds() const;
    /// Rebuilds the shape from the current fields (size, radius, points, offset, trigger, material).
    void refreshShape();

    /// Sets the shape up the first time, switches it on after that.
    void onEnable() override;
    /// Switches the shape off: overlapping triggers report an exit at the next step.
    void onDisable() override;
    /// Removes the shape (and its own static body) from the world.
    void onDestroy() override;

  protected:
    /// Fills the shape part of the definition (type, size, radius, points) in entity-local units.
    virtual void describe(ColliderDef& def) const = 0;

  private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    ColliderId id_;
    BodyId ownBody_;              // the static body of a collider with no RigidBody
    RigidBody* owner_ = nullptr;  // kept current by the system
    bool dirty_ = false;          // to be placed again (its entity or an ancestor moved) at the next sync
    int layer_ = 0;
    bool registered_ = false;
    Affine2 placement_;
};

}  // namespace engine
