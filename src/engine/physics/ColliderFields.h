// The content fields every collider class shares, registered once for each concrete class.
#pragma once

#include "engine/content/TypeBuilder.h"
#include "engine/physics/Collider.h"

namespace engine {

/// Adds isTrigger, offset, density, friction and bounciness to the registration of collider class T.
template <class T>
TypeBuilder<T>& colliderFields(TypeBuilder<T>& b) {
    return b.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
        .field("offset", static_cast<Vec2 T::*>(&Collider::offset))
        .field("density", static_cast<float T::*>(&Collider::density))
        .field("friction", static_cast<float T::*>(&Collider::friction))
        .field("bounciness", static_cast<float T::*>(&Collider::bounciness));
}

}  // namespace engine
