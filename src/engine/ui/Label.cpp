/*
 * Draws text as a cached texture on a quad: it picks a pixel size, converts the texture's size
 * back to canvas units, shrinks it if too wide, aligns it in the widget's rectangle and transforms
 * the corners to the screen. The shadow reuses the same texture.
 */
#include "engine/ui/Label.h"

#include <cmath>

#include "engine/render/DrawBatch.h"
#include "engine/render/TextCache.h"
#include "engine/ui/WidgetFields.h"

namespace engine {

namespace {
// Lines inside a multi-line texture follow the same side as the block itself. The exact
// comparisons hold because the fraction is exactly 0, 0.5 or 1.
TextAlign lineAlign(Alignment a) {
    float h = horizontalFraction(a);
    return h == 0 ? TextAlign::LEFT : h == 1 ? TextAlign::RIGHT : TextAlign::CENTER;
}
}  // namespace

void Label::drawWidget(const UIDrawContext& ctx, const Affine2& toScreen, Color tint) {
    if (text.empty() || !ctx.text || fontSize <= 0) return;
    // Rasterised at the canvas's pixel scale so text is sharp on every screen; the entity's own scale
    // (a pop-in) stretches the texture instead of rendering new ones every frame.
    int px = static_cast<int>(std::lround(fontSize * ctx.canvasScale));
    // A tiny font could round to 0 pixels, which would divide by zero below.
    if (px < 1) px = 1;
    const TextCache::Entry& e = ctx.text->get(text, px, bold, lineAlign(alignment));
    if (!e.texture) return;
    // Undoes the pixel scale: font size 32 at canvas scale 1.5 rasterises at 48, so a texture 150
    // pixels wide measures 100 units.
    float unitsPerPixel = fontSize / static_cast<float>(px);
    float w = static_cast<float>(e.width) * unitsPerPixel, h = static_cast<float>(e.height) * unitsPerPixel;
    // Only width triggers shrinking, and both sides take the same factor to keep the letters'
    // proportions. A widget without a width never shrinks its text.
    if (shrinkToFit && size.x > 0 && w > size.x) {
        float k = size.x / w;
        w *= k;
        h *= k;
    }
    float r[4];
    localRect(r);
    float x = r[0] + (r[2] - w) * horizontalFraction(alignment);
    // y points up here, so the top edge is r[1] + r[3] and the fraction moves the text down from
    // it.
    float top = r[1] + r[3] - (r[3] - h) * verticalFraction(alignment);
    auto corners = [&](float dx, float dy, Vec2 out[4]) {
        out[0] = toScreen.apply({x + dx, top + dy});
        out[1] = toScreen.apply({x + w + dx, top + dy});
        out[2] = toScreen.apply({x + w + dx, top - h + dy});
        out[3] = toScreen.apply({x + dx, top - h + dy});
    };
    Vec2 q[4];
    Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    // Drawn first so the text covers it; multiplying by the text's alpha makes both fade together.
    if (shadow) {
        float off = fontSize * 0.06f;
        corners(off, -off, q);
        ctx.batch.texture(e.texture, q, shadowColor.withAlpha(shadowColor.a * c.a));
    }
    corners(0, 0, q);
    ctx.batch.texture(e.texture, q, c);
}

void Label::registerType() {
    TypeBuilder<Label> b("Label");
    // The alignment numbers must follow the enum's order, since the fractions are computed from
    // them.
    addWidgetFields(b)
        .field("text", &Label::text)
        .field("fontSize", &Label::fontSize)
        .enumField("alignment", &Label::alignment,
                   {{"UPPER_LEFT", 0},
                    {"UPPER_CENTER", 1},
                    {"UPPER_RIGHT", 2},
                    {"MIDDLE_LEFT", 3},
                    {"MIDDLE_CENTER", 4},
                    {"MIDDLE_RIGHT", 5},
                    {"LOWER_LEFT", 6},
                    {"LOWER_CENTER", 7},
                    {"LOWER_RIGHT", 8}})
        .field("bold", &Label::bold)
        .field("shrinkToFit", &Label::shrinkToFit)
        .field("shadow", &Label::shadow)
        .field("shadowColor", &Label::shadowColor);
}

}  // namespace engine
