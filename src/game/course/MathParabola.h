// The arc of a jump between two path nodes.
#pragma once

#include "engine/core/Math.h"

namespace game {

class MathParabola {
  public:
    /// The point at progress `t` of an arc from `start` to `end` that rises `height` world units above the
    /// straight line at t = 0.5. x, y and z follow the line (t clamped to [0, 1]); the rise itself is
    /// 4·height·t·(1 − t) with t as given. Lands exactly on `end` at t = 1.
    static engine::Vec3 Parabola(engine::Vec3 start, engine::Vec3 end, float height, float t);
};

}  // namespace game
