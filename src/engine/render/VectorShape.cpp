/*
 * Draws one picture layer from a signed distance that is negative inside the shape, zero on its
 * outline and positive outside. The paint step takes a padded box to limit the pixels it visits,
 * asks for the distance at each pixel centre and turns that number into coverage for erasing,
 * filling or stroking. Polygons, stars and paths reduce to distances from line segments; the other
 * kinds use closed formulas. The shape itself is not modified, so the methods may be called in any
 * order.
 */
#include "engine/render/VectorShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Projects p onto the segment and clamps to its ends, which is what rounds the caps and joins of a
// path. From (0, 0) to (10, 0), the point (13, 4) gives t = 1.3, clamped to 1, and a distance of
// 5.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = ab.lengthSquared();
    // Coincident ends would divide by zero, so t stays 0 and the distance is to a.
    float t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).length();
}

// Even-odd inside test and distance to the nearest edge of a closed polygon.
float polygonDistance(Vec2 p, const std::vector<Vec2>& pts) {
    // Fewer than three points enclose nothing; the huge distance becomes zero coverage. Returning
    // here also keeps size() - 1 below from wrapping on an empty list.
    if (pts.size() < 3) return std::numeric_limits<float>::max();
    float best = std::numeric_limits<float>::max();
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is measured too.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        Vec2 a = pts[j], b = pts[i];
        best = std::min(best, segmentDistance(p, a, b));
        // Only edges whose ends lie on different sides of p's horizontal line count, which also
        // rules out a zero divisor. Using > for both ends counts a vertex shared by two edges
        // consistently. Each crossing to the right of p flips the parity.
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x)
            inside = !inside;
    }
    return inside ? -best : best;
}

// Alternates outer and inner vertices, 180 / n degrees apart, starting a quarter turn before the
// rotation so that the first tip points up. With count 5 and no rotation the angles run -90 (tip),
// -54 (inner), -18 (tip) and so on.
std::vector<Vec2> starPoints(const VectorShape& s) {
    std::vector<Vec2> pts;
    int n = std::max(s.count, 2);
    for (int i = 0; i < n * 2; ++i) {
        float r = (i % 2 == 0) ? s.radius : s.innerRadius;
        float deg = s.rotation - 90.0f + 180.0f * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back(s.center + directionFromDegrees(deg) * r);
    }
    return pts;
}

// fmod keeps the sign of its input, so negative remainders are shifted up: -90 becomes 270, while
// 360 becomes 0.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

}  // namespace

float VectorShape::distance(Vec2 p) const {
    switch (kind) {
        case Kind::Rect: {
            float hw = rect[2] * 0.5f, hh = rect[3] * 0.5f;
            // The corner radius cannot exceed half the shorter side: a 10 by 4 rectangle with
            // radius 5 is drawn with radius 2.
            float r = std::clamp(radius, 0.0f, std::min(hw, hh));
            Vec2 c{rect[0] + hw, rect[1] + hh};
            float qx = std::abs(p.x - c.x) - hw + r, qy = std::abs(p.y - c.y) - hh + r;
            Vec2 q{std::max(qx, 0.0f), std::max(qy, 0.0f)};
            // The length measures to the rounded corner or side from outside; the min term acts
            // only when both offsets are negative and gives the depth inside. At the centre of a
            // square-cornered 10 by 4 rectangle, qx = -5 and qy = -2, so the result is -2.
            return q.length() + std::min(std::max(qx, qy), 0.0f) - r;
        }
        case Kind::Circle:
            return (p - center).length() - radius;
        case Kind::Ellipse: {
            // Turning the point back instead of the ellipse lets the rest work along the axes.
            Vec2 q = rotate(p - center, -rotation);
            float rx = std::max(radii.x, 0.01f), ry = std::max(radii.y, 0.01f);
            // First-order distance estimate: the implicit value divided by its gradient length. Exact on
            // the outline, which is all that antialiasing needs.
            float k0 = Vec2{q.x / rx, q.y / ry}.length();
            float k1 = Vec2{q.x / (rx * rx), q.y / (ry * ry)}.length();
            // Both lengths are zero at the exact centre, where the smaller radius stands in for
            // the depth.
            return k1 > 0 ? k0 * (k0 - 1.0f) / k1 : -std::min(rx, ry);
        }
        case Kind::Ring: {
            Vec2 d = p - center;
            float half = width * 0.5f;
            float span = wrapDegrees(endAngle - startAngle);
            // Equal angles, or angles a whole turn apart such as 0 and 360, wrap to a span of 0
            // and mean the full ring.
            if (span == 0) return std::abs(d.length() - radius) - half;
            // Measuring from the start angle lets an arc cross 0 degrees: from 350 to 10 the span
            // is 20, and a point at 5 degrees lies 15 into it.
            float a = wrapDegrees(std::atan2(d.y, d.x) * kRadToDeg - startAngle);
            if (a <= span) return std::abs(d.length() - radius) - half;
            Vec2 e0 = center + directionFromDegrees(startAngle) * radius;
            Vec2 e1 = center + directionFromDegrees(startAngle + span) * radius;
            // Beyond the sweep the nearest part is a round cap, a disc of half the width centred
            // on an arc end.
            return std::min((p - e0).length(), (p - e1).length()) - half;
        }
        case Kind::Polygon:
            return polygonDistance(p, points);
        case Kind::Path: {
            float best = std::numeric_limits<float>::max();
            for (size_t i = 1; i < points.size(); ++i)
                best = std::min(best, segmentDistance(p, points[i - 1], points[i]));
            // A single point has no segment and becomes a dot as wide as the path.
            if (points.size() == 1) best = (p - points[0]).length();
            return best - width * 0.5f;
        }
        case Kind::Star:
            return polygonDistance(p, starPoints(*this));
    }
    return std::numeric_limits<float>::max();
}

void VectorShape::bounds(float out[4]) const {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto fromPoints = [&](const std::vector<Vec2>& pts, float pad) {
        // The box starts inside out so that the first point sets all four sides.
        x0 = y0 = std::numeric_limits<float>::max();
        x1 = y1 = std::numeric_limits<float>::lowest();
        for (Vec2 q : pts) {
            x0 = std::min(x0, q.x - pad);
            y0 = std::min(y0, q.y - pad);
            x1 = std::max(x1, q.x + pad);
            y1 = std::max(y1, q.y + pad);
        }
        if (pts.empty()) x0 = y0 = x1 = y1 = 0;
    };
    switch (kind) {
        case Kind::Rect:
            x0 = rect[0], y0 = rect[1], x1 = rect[0] + rect[2], y1 = rect[1] + rect[3];
            break;
        case Kind::Circle:
            x0 = center.x - radius, y0 = center.y - radius, x1 = center.x + radius, y1 = center.y + radius;
            break;
        case Kind::Ellipse: {
            // The larger radius on both axes covers the ellipse at any rotation.
            float r = std::max(radii.x, radii.y);
            x0 = center.x - r, y0 = center.y - r, x1 = center.x + r, y1 = center.y + r;
            break;
        }
        case Kind::Ring: {
            float r = radius + width * 0.5f;
            x0 = center.x - r, y0 = center.y - r, x1 = center.x + r, y1 = center.y + r;
            break;
        }
        case Kind::Polygon:
            fromPoints(points, 0);
            break;
        case Kind::Path:
            fromPoints(points, width * 0.5f);
            break;
        case Kind::Star:
            x0 = center.x - radius, y0 = center.y - radius, x1 = center.x + radius, y1 = center.y + radius;
            break;
    }
    // Half the outline lies outside the shape, and antialiasing reaches one more pixel.
    float pad = strokeWidth * 0.5f + 1.5f;
    out[0] = x0 - pad, out[1] = y0 - pad, out[2] = x1 + pad, out[3] = y1 + pad;
}

void VectorShape::paint(Image& image) const {
    float b[4];
    bounds(b);
    // An inverted erase also changes pixels far from the shape, so the whole image must be
    // visited.
    if (erase && invert) {
        b[0] = b[1] = 0;
        b[2] = static_cast<float>(image.width());
        b[3] = static_cast<float>(image.height());
    }
    int x0 = std::max(0, static_cast<int>(std::floor(b[0])));
    int y0 = std::max(0, static_cast<int>(std::floor(b[1])));
    int x1 = std::min(image.width(), static_cast<int>(std::ceil(b[2])));
    int y1 = std::min(image.height(), static_cast<int>(std::ceil(b[3])));
    // Takes off the padding that bounds() added, so the gradient spans the unpadded box. The two
    // expressions must change together.
    float top = b[1] + strokeWidth * 0.5f + 1.5f, bottom = b[3] - strokeWidth * 0.5f - 1.5f;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            float d = distance(p);
            // A distance field gives exact one-pixel antialiasing: coverage falls from 1 to 0 across the
            // pixel that the outline passes through.
            float fillCover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (erase) {
                image.erase(x, y, (invert ? 1.0f - fillCover : fillCover) * opacity);
                continue;
            }
            if (hasFill && fillCover > 0) {
                Color c = fill;
                // A shape without height has no gradient range; the test avoids dividing by zero
                // and leaves the plain fill.
                if (gradient && bottom > top) {
                    float t = std::clamp((p.y - top) / (bottom - top), 0.0f, 1.0f);
                    c = {lerp(fill.r, fillBottom.r, t), lerp(fill.g, fillBottom.g, t),
                         lerp(fill.b, fillBottom.b, t), lerp(fill.a, fillBottom.a, t)};
                }
                image.blend(x, y, c, fillCover * opacity);
            }
            if (strokeWidth > 0) {
                // The stroke is a band centred on the outline and painted over the fill. With
                // strokeWidth 4, a distance of 1 gives full cover, 2 gives half and 2.5 gives
                // none.
                float strokeCover = std::clamp(0.5f - (std::abs(d) - strokeWidth * 0.5f), 0.0f, 1.0f);
                if (strokeCover > 0) image.blend(x, y, stroke, strokeCover * opacity);
            }
        }
    }
}

}  // namespace engine
