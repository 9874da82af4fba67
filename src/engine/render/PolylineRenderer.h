// Draws a line through a list of points (the aim line): width, colour and the component's enabled flag.
#pragma once

#include <vector>

#include "engine/render/Renderable.h"

namespace engine {

class PolylineRenderer : public Renderable {
  public:
    /// The points in order; world space, or the entity's local space when `useWorldSpace` is false.
    std::vector<Vec3> points;
    /// Width in world units.
    float width = 0.06f;
    /// Colour of the whole line.
    Color color;
    /// The points are world positions (the default), or local to the entity.
    bool useWorldSpace = true;

    /// Replaces the points.
    void setPoints(std::vector<Vec3> pts) { points = std::move(pts); }
    /// Sets the number of points; new ones are at the origin.
    void setPointCount(size_t n) { points.resize(n); }
    /// Sets point `i`; an index past the end is ignored.
    void setPoint(size_t i, Vec3 p) {
        if (i < points.size()) points[i] = p;
    }

    void draw(const RenderContext& ctx) override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();
};

}  // namespace engine
