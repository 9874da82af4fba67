/*
 * Sorts the keys once at construction and evaluates by binary search, so the search in evaluate
 * depends on that order.
 */
#include "engine/ui/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time keep their given order: an inner pair makes a step, and at
    // that exact time the later key's value is returned.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear() { return AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}); }

float AnimationCurve::evaluate(float t) const {
    if (keys_.empty()) return t;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The checks above leave t strictly between the first and last key, so both neighbours exist.
    // On linear() at 0.25, the blend gives 0.140625 + 0.15625 - 0.046875 = 0.25.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                 [](float v, const CurveKey& k) { return v < k.time; });
    const CurveKey& b = *next;
    const CurveKey& a = *(next - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time; scaled by the span they become slopes per unit of s.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
