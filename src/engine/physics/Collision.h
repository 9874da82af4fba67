// What a collision-start hook receives: the two colliders, the contact points and normals, and the
// relative velocity, seen from the side of the entity being told.
#pragma once

#include <array>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Entity;
class RigidBody;

struct ContactPoint {
    /// World position of the contact, metres.
    Vec2 point;
    /// Unit normal of the other collider's surface, pointing from it toward this entity's collider.
    Vec2 normal;
};

struct Collision {
    /// This entity's collider.
    Collider* collider = nullptr;
    /// The collider it touched.
    Collider* otherCollider = nullptr;
    /// The touched collider's entity.
    Entity& otherEntity() const;
    /// The body the touched collider belongs to, or null for a body-less collider.
    RigidBody* otherRigidBody() const;
    /// Velocity of the other side relative to this one at the first contact point, metres per second.
    Vec2 relativeVelocity;
    /// Number of valid entries of `contacts` (1 or 2).
    int contactCount = 0;
    /// The contact points, in Box2D's order.
    std::array<ContactPoint, 2> contacts{};
};

}  // namespace engine
