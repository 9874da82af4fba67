// A convex polygon collider: the convex hull of 3 to 8 points.
#pragma once

#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class PolygonCollider : public Collider {
  public:
    /// Corners in the entity's local units (before the offset), any winding.
    std::vector<Vec2> points;
    /// Registers the class and its fields with the content loader.
    static void registerType();

  protected:
    void describe(ColliderDef& def) const override;
};

}  // namespace engine
