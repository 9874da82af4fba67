/*
 * Gives the shared collider a circle shape from its radius and registers that radius for content
 * with its range.
 */
#include "engine/physics/CircleCollider.h"

#include "engine/physics/ColliderFields.h"

namespace engine {

void CircleCollider::describe(ColliderDef& def) const {
    def.shape = ShapeType::Circle;
    def.radius = radius;
}

void CircleCollider::registerType() {
    TypeBuilder<CircleCollider> b("CircleCollider");
    colliderFields(b).field("radius", &CircleCollider::radius, kShapeSizeRange);
}

}  // namespace engine
