/*
 * Draws the skeleton held by the SkeletonAnimation on the same entity, looked up at each draw;
 * without that component or its skeleton, nothing appears.
 */
#include "engine/ui/SkeletonWidget.h"

#include "engine/render/SkeletonRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/WidgetFields.h"

namespace engine {

void SkeletonWidget::drawWidget(const UIDrawContext& ctx, const Affine2& toScreen, Color tint) {
    auto* anim = get<SkeletonAnimation>();
    const Skeleton* skeleton = anim ? anim->skeleton() : nullptr;
    if (!skeleton) return;
    // Turns metres into canvas units ahead of the screen transform.
    Affine2 scale{unitsPerMetre, 0, 0, unitsPerMetre, 0, 0};
    Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    // The outline follows the canvas scale but not the entity's own: width 3 at scale 2 is passed
    // as 6.
    drawSkeleton(ctx.batch, *skeleton, toScreen * scale, outlineWidth * ctx.canvasScale, outlineColor, c);
}

void SkeletonWidget::registerType() {
    TypeBuilder<SkeletonWidget> b("SkeletonWidget");
    addWidgetFields(b)
        .field("unitsPerMetre", &SkeletonWidget::unitsPerMetre)
        .field("outlineWidth", &SkeletonWidget::outlineWidth)
        .field("outlineColor", &SkeletonWidget::outlineColor);
}

}  // namespace engine
