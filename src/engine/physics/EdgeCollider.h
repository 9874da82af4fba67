// A line collider: one two-sided segment for two points, otherwise a chain of segments.
//
// A chain is one-sided: it pushes things on the right of its direction of travel from point to point, so a
// floor runs right to left and a counter-clockwise loop faces outward.
#pragma once

#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class EdgeCollider : public Collider {
  public:
    /// Vertices in the entity's local units (before the offset).
    std::vector<Vec2> points;
    /// Joins the last point back to the first (needs 3 points or more).
    bool loop = false;
    /// Registers the class and its fields with the content loader.
    static void registerType();

  protected:
    void describe(ColliderDef& def) const override;
};

}  // namespace engine
