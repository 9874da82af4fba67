// The content fields every collider class shares, registered once for each concrete class.
#pragma once

#include "engine/content/TypeBuilder.h"
#include "engine/physics/Collider.h"

namespace engine {

// What Box2D can take from content. It is tuned for moving objects of 0.1 to 10 metres; a shape a
// thousand times larger still simulates, while sizes near 1e20 overflow its mass computation and abort
// it. A size, radius, offset or point is in metres within the entity, before its scale.
/// Box sides and circle radii: positive, at most 10 km.
inline constexpr NumberRange kShapeSizeRange{0, 1e4, true};
/// Offsets and polygon or edge points: within 10 km of the entity.
inline constexpr NumberRange kShapePointRange{-1e4, 1e4};
/// Kilograms per square metre: Box2D aborts on a negative density; the shipped content uses 0.5 to 30.
inline constexpr NumberRange kDensityRange{0, 1e4};
/// Coulomb friction: rubber on concrete is about 1; negative friction pushes bodies along.
inline constexpr NumberRange kFrictionRange{0, 10};
/// Bounciness: above 1 each bounce adds energy, and two such colliders pump a body's speed without bound.
inline constexpr NumberRange kBouncinessRange{0, 1};

/// Adds isTrigger, offset, density, friction and bounciness to the registration of collider class T.
template <class T>
TypeBuilder<T>& colliderFields(TypeBuilder<T>& b) {
    return b.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
        .field("offset", static_cast<Vec2 T::*>(&Collider::offset), kShapePointRange)
        .field("density", static_cast<float T::*>(&Collider::density), kDensityRange)
        .field("friction", static_cast<float T::*>(&Collider::friction), kFrictionRange)
        .field("bounciness", static_cast<float T::*>(&Collider::bounciness), kBouncinessRange);
}

}  // namespace engine
