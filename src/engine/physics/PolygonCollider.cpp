/*
 * Passes the corners on as they are, because the world takes their convex hull, and registers them
 * as a range-checked content field.
 */
#include "engine/physics/PolygonCollider.h"

#include "engine/physics/ColliderFields.h"

namespace engine {

void PolygonCollider::describe(ColliderDef& def) const {
    def.shape = ShapeType::Polygon;
    def.points = points;
}

void PolygonCollider::registerType() {
    TypeBuilder<PolygonCollider> b("PolygonCollider");
    colliderFields(b).field("points", &PolygonCollider::points, kShapePointRange);
}

}  // namespace engine
