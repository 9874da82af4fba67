// A curve of keys (time, value, in- and out-tangent) evaluated as a cubic Hermite spline between keys;
// tweens use it to map progress to an interpolation factor.
#pragma once

#include <vector>

namespace engine {

struct CurveKey {
    float time = 0;
    float value = 0;
    /// Slope arriving at the key (value per unit of time).
    float inTangent = 0;
    /// Slope leaving the key.
    float outTangent = 0;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    /// Keys in any order; they are sorted by time.
    explicit AnimationCurve(std::vector<CurveKey> keys);
    /// The straight line from (0, 0) to (1, 1).
    static AnimationCurve linear();

    /// The curve's value at `t`: Hermite between the two keys around `t`, the first or last key's value
    /// outside them, `t` itself when there are no keys.
    float evaluate(float t) const;
    const std::vector<CurveKey>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

  private:
    std::vector<CurveKey> keys_;
};

}  // namespace engine
