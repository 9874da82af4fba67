/*
 * Maps the points to screen pixels and hands them to the frame's batch as one polyline; fewer than
 * two points draw nothing.
 */
#include "engine/render/PolylineRenderer.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Entity.h"
#include "engine/render/DrawBatch.h"

namespace engine {

void PolylineRenderer::draw(const RenderContext& ctx) {
    if (points.size() < 2) return;
    // The rightmost transform applies first, so local points pass through the entity before the
    // camera.
    Affine2 m = useWorldSpace ? ctx.worldToScreen : ctx.worldToScreen * entity().localToWorld();
    std::vector<Vec2> screen;
    screen.reserve(points.size());
    for (const Vec3& p : points) screen.push_back(m.apply(p.xy()));
    // World width becomes pixels here: 0.06 at 100 pixels per unit gives 6.
    ctx.batch.polyline(screen, width * ctx.camera.pixelsPerUnit(), color);
}

void PolylineRenderer::registerType() {
    TypeBuilder<PolylineRenderer>("PolylineRenderer")
        .field("points", &PolylineRenderer::points)
        .field("width", &PolylineRenderer::width)
        .field("color", &PolylineRenderer::color)
        .field("useWorldSpace", &PolylineRenderer::useWorldSpace)
        .customField("sortingOrder", [](PolylineRenderer& c, const Json& j, LoadContext& ctx) {
            readField(j, c.sortingOrder, ctx);
        });
}

}  // namespace engine
