/*
 * Gives the shared collider a box shape from its size and registers that size for content with its
 * range.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/physics/ColliderFields.h"

namespace engine {

void BoxCollider::describe(ColliderDef& def) const {
    def.shape = ShapeType::Box;
    def.size = size;
}

void BoxCollider::registerType() {
    TypeBuilder<BoxCollider> b("BoxCollider");
    colliderFields(b).field("size", &BoxCollider::size, kShapeSizeRange);
}

}  // namespace engine
