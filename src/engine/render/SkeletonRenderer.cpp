/*
 * Turns a posed skeleton into convex polygons for the draw batch. The component's draw takes the
 * skeleton from the entity's SkeletonAnimation and passes it, with the entity and camera
 * transforms combined, to drawSkeleton, which needs no component. There the shapes are collected,
 * sorted and walked twice: grown for the outline, then in their own colours.
 */
#include "engine/render/SkeletonRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Entity.h"
#include "engine/render/DrawBatch.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine {

namespace {

// Points per half circle of a round shape, from its size on screen: smooth without wasting vertices on
// small shapes.
int segmentsFor(const DrawItem& item) {
    // The determinant is the area factor of the transform, so its root is the mean scale, and abs
    // allows for mirroring. A radius of 30 pixels gives 30 / 3 + 6 = 16.
    float scale = std::sqrt(std::abs(item.transform.determinant()));
    float r = item.attachment->radius * scale;
    return std::clamp(static_cast<int>(r / 3.0f) + 6, 6, 24);
}

}  // namespace

std::vector<Vec2> growConvex(const std::vector<Vec2>& pts, float distance) {
    size_t n = pts.size();
    if (n < 3 || distance == 0) return pts;
    float area = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++) area += cross(pts[j], pts[i]);
    // The sign of the summed area tells the winding, which decides on which side of an edge the
    // outside lies.
    float outward = area > 0 ? 1.0f : -1.0f;
    std::vector<Vec2> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
        Vec2 e0 = (cur - prev).normalized(), e1 = (next - cur).normalized();
        Vec2 n0 = Vec2{e0.y, -e0.x} * outward, n1 = Vec2{e1.y, -e1.x} * outward;
        Vec2 m = (n0 + n1).normalized();
        float c = dot(m, n0);
        // Moving a corner by distance / c shifts both its edges by distance: for a square c is
        // about 0.71, so 2 pixels move it 2.83. The floor of 0.25 limits a sharp tip to four times
        // the distance.
        out.push_back(cur + m * (distance / std::max(c, 0.25f)));
    }
    return out;
}

void drawSkeleton(DrawBatch& batch, const Skeleton& skeleton, const Affine2& toScreen, float outlinePixels,
                  Color outlineColor, Color tint) {
    std::vector<DrawItem> items;
    skeleton.collectDrawItems(toScreen, items);
    // Stable, so slots with equal drawOrder keep the order they were collected in.
    std::stable_sort(items.begin(), items.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.drawOrder < b.drawOrder; });
    std::vector<Vec2> points;
    if (outlinePixels > 0) {
        // All outlines go down before the first fill, or a later shape's outline would cut across
        // the shapes under it.
        for (const DrawItem& item : items) {
            points.clear();
            Skeleton::outline(*item.attachment, item.transform, segmentsFor(item), points);
            batch.convex(growConvex(points, outlinePixels), outlineColor.withAlpha(outlineColor.a * tint.a));
        }
    }
    for (const DrawItem& item : items) {
        points.clear();
        Skeleton::outline(*item.attachment, item.transform, segmentsFor(item), points);
        Color c{item.color.r * tint.r, item.color.g * tint.g, item.color.b * tint.b, item.color.a * tint.a};
        batch.convex(points, c);
    }
}

void SkeletonRenderer::onEnable() {
    Renderable::onEnable();
    if (auto* anim = get<SkeletonAnimation>()) anim->cullOutsideView = true;
}

void SkeletonRenderer::draw(const RenderContext& ctx) {
    auto* anim = get<SkeletonAnimation>();
    // Left unposed, it is far off screen: nothing of it would show.
    const Skeleton* skeleton = anim && anim->posed() ? anim->skeleton() : nullptr;
    if (!skeleton) return;
    drawSkeleton(ctx.batch, *skeleton, ctx.worldToScreen * entity().localToWorld(),
                 outlineWidth * ctx.camera.pixelsPerUnit(), outlineColor, tint);
}

void SkeletonRenderer::registerType() {
    TypeBuilder<SkeletonRenderer>("SkeletonRenderer")
        .field("outlineWidth", &SkeletonRenderer::outlineWidth)
        .field("outlineColor", &SkeletonRenderer::outlineColor)
        .field("tint", &SkeletonRenderer::tint)
        .customField("sortingOrder", [](SkeletonRenderer& c, const Json& j, LoadContext& ctx) {
            readField(j, c.sortingOrder, ctx);
        });
}

}  // namespace engine
