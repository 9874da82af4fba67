/*
 * Tests the reach boxes of one segment against the enemy bodies of the other, for each
 * before-after pair in both directions, moving the body into the space of the segment whose reach
 * is tested.
 */
#include "sweeps/Reach.h"

#include <cstdio>

namespace sweeps {

namespace {

// Edges that just touch count: boxes spanning 0 to 2 and 2 to 5 in x overlap there.
bool overlaps(const Box& a, const Box& b) {
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y;
}

Box shifted(const Box& b, engine::Vec2 by) { return {b.lo + by, b.hi + by}; }

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// The enemies of `other`, placed `offset` from `ends`' origin, that stand within reach at `ends`' END_SHOOT
// nodes.
void covered(const Neighbour& ends, const Neighbour& other, engine::Vec2 offset,
             std::vector<std::string>& out) {
    for (const auto& [node, reach] : ends.shape->reachAtEnds)
        for (const auto& [at, body] : other.shape->enemies)
            if (overlaps(reach, shifted(body, offset)))
                out.push_back(other.name + " enemy at (" + number(at.x) + ", " + number(at.y) +
                              ") is within reach of " + ends.name + "/" + node);
}

}  // namespace

std::vector<std::string> reachWarnings(const std::vector<Neighbour>& before,
                                       const std::vector<Neighbour>& after) {
    std::vector<std::string> out;
    for (const Neighbour& a : before)
        for (const Neighbour& b : after) {
            if (!a.shape || !b.shape) continue;
            // b's origin is a's end point.
            covered(a, b, a.shape->endPoint, out);
            // Seen from b, a's origin lies at minus the end point: with an end point of (30, 2),
            // a's enemy at (28, 2) is tested at (-2, 0).
            covered(b, a, -a.shape->endPoint, out);
        }
    return out;
}

}  // namespace sweeps
