/*
 * Describes a line shape from its points: exactly two without a loop make a single edge, and
 * everything else goes out as a chain.
 */
#include "engine/physics/EdgeCollider.h"

#include "engine/physics/ColliderFields.h"

namespace engine {

void EdgeCollider::describe(ColliderDef& def) const {
    def.shape = points.size() == 2 && !loop ? ShapeType::Edge : ShapeType::Chain;
    def.points = points;
    def.loop = loop;
}

void EdgeCollider::registerType() {
    TypeBuilder<EdgeCollider> b("EdgeCollider");
    colliderFields(b).field("points", &EdgeCollider::points, kShapePointRange).field("loop", &EdgeCollider::loop);
}

}  // namespace engine
