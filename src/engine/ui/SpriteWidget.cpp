/*
 * Looks the sprite up by name at each draw, fits it into the widget's rectangle and submits it
 * with tint and fill. Because nothing is cached, a changed name takes effect at the next draw.
 */
#include "engine/ui/SpriteWidget.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/WidgetFields.h"

namespace engine {

bool SpriteWidget::makePixelPerfect() {
    // No draw context exists here, so the atlas comes from the render system. On failure the size
    // stays as it was.
    auto* rs = engine().findSystem<RenderSystem>();
    const Sprite* s = rs ? rs->atlas().find(sprite) : nullptr;
    if (!s) {
        Log::error("SpriteWidget on '" + entity().name() + "': cannot take the size of unknown sprite '" +
                   sprite + "'");
        return false;
    }
    size = s->pixelSize();
    return true;
}

void SpriteWidget::drawWidget(const UIDrawContext& ctx, const Affine2& toScreen, Color tint) {
    if (sprite.empty()) return;
    const Sprite* s = ctx.atlas.find(sprite);
    if (!s) {
        // Remembers the last missing name, so a sprite absent on each draw is logged once and a
        // different missing name is logged again.
        if (missingLogged_ != sprite) {
            Log::error("SpriteWidget on '" + entity().name() + "': no sprite named '" + sprite + "'");
            missingLogged_ = sprite;
        }
        return;
    }
    float r[4];
    localRect(r);
    if (preserveAspect && s->width > 0 && s->height > 0 && r[2] > 0 && r[3] > 0) {
        // The smaller ratio fits both sides: a 50 by 50 sprite in a 200 by 100 rectangle gets k =
        // min(4, 2) = 2 and becomes 100 by 100.
        float k = std::min(r[2] / static_cast<float>(s->width), r[3] / static_cast<float>(s->height));
        float w = static_cast<float>(s->width) * k, h = static_cast<float>(s->height) * k;
        // Shares the spare room by pivot, 50 units to each side in that example at pivot 0.5. The
        // shift needs the old r[2] and r[3], so they are replaced afterwards.
        r[0] += (r[2] - w) * pivot.x;
        r[1] += (r[3] - h) * pivot.y;
        r[2] = w;
        r[3] = h;
    }
    Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    ctx.batch.sprite(*s, toScreen, r, c, {fillAmount, fillDirection}, 1.0f);
}

void SpriteWidget::registerType() {
    TypeBuilder<SpriteWidget> b("SpriteWidget");
    addWidgetFields(b)
        .field("sprite", &SpriteWidget::sprite)
        .field("fillAmount", &SpriteWidget::fillAmount)
        .enumField("fillDirection", &SpriteWidget::fillDirection,
                   {{"LEFT_TO_RIGHT", 0}, {"RIGHT_TO_LEFT", 1}, {"BOTTOM_TO_TOP", 2}, {"TOP_TO_BOTTOM", 3}})
        .field("preserveAspect", &SpriteWidget::preserveAspect)
        .rule([](const SpriteWidget& w, RuleContext& rules) {
            RenderSystem::checkSprite(w, "sprite", w.sprite, rules);
        });
}

}  // namespace engine
