/*
 * Turns a sprite name and its settings into quads on the frame's draw batch: one over the camera
 * view, one at the entity's transform, or a grid of repeats. The name is looked up in the atlas at
 * draw time, so it may change between frames. The extent is settled first in world units, then
 * flips, pivot and tiling shape it before the entity's transform takes it to the screen.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/render/DrawBatch.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

Vec2 SpriteRenderer::drawSize(const SpriteAtlas& atlas) const {
    // One non-zero component is enough to use size as it stands, so (2, 0) is not completed from
    // the picture.
    if (size.x != 0 || size.y != 0) return size;
    const Sprite* s = atlas.find(sprite);
    if (!s || pixelsPerUnit <= 0) return {};
    return s->pixelSize() / pixelsPerUnit;
}

void SpriteRenderer::draw(const RenderContext& ctx) {
    if (sprite.empty()) return;
    const Sprite* s = ctx.atlas.find(sprite);
    if (!s) {
        // Just the last missing name is remembered: a sprite missing frame after frame logs one
        // line, and a change to another missing name logs again.
        if (missingLogged_ != sprite) {
            Log::error("SpriteRenderer on '" + entity().name() + "': no sprite named '" + sprite + "'");
            missingLogged_ = sprite;
        }
        return;
    }
    if (fillView) {
        float w = ctx.camera.width(), h = ctx.camera.height;
        float r[4] = {ctx.camera.position.x - w * 0.5f, ctx.camera.position.y - h * 0.5f, w, h};
        ctx.batch.sprite(*s, ctx.worldToScreen, r, color);
        return;
    }
    Vec2 sz = drawSize(ctx.atlas);
    // A negative extent mirrors about the pivot: with width 2 and pivot.x 0.25 the quad spans -0.5
    // to 1.5, flipped 0.5 to -1.5.
    float w = flipX ? -sz.x : sz.x, h = flipY ? -sz.y : sz.y;
    float r[4] = {-s->pivot.x * w, -s->pivot.y * h, w, h};
    float borderScale = pixelsPerUnit > 0 ? 1.0f / pixelsPerUnit : 0.01f;
    Affine2 toScreen = ctx.worldToScreen * entity().localToWorld();
    if (tile.x <= 0 && tile.y <= 0) {
        ctx.batch.sprite(*s, toScreen, r, color, {}, borderScale);
        return;
    }
    // Length 5 with step 2 gives 2.5, rounded to 3 repeats; a step of 0 gives one, which stretches
    // the picture.
    auto repeats = [](float length, float step) {
        return step > 0 ? std::max(1L, std::lround(std::fabs(length) / step)) : 1L;
    };
    long nx = repeats(sz.x, tile.x), ny = repeats(sz.y, tile.y);
    // Halving both axes roughly keeps the repeats' proportions: 200 x 100 goes to 100 x 50, then
    // 50 x 25.
    while (nx * ny > kMaxTiles) {
        nx = std::max(1L, nx / 2);
        ny = std::max(1L, ny / 2);
    }
    float cw = w / static_cast<float>(nx), ch = h / static_cast<float>(ny);
    // Each inner repeat reaches a little over the next one: a picture's filtered edge fades into the atlas's
    // transparent padding, and without the overlap every seam would show as a faint line.
    constexpr float kOverlap = 0.04f;
    for (long iy = 0; iy < ny; ++iy) {
        for (long ix = 0; ix < nx; ++ix) {
            // The last column and row get no overlap, so the grid ends exactly at the drawn size.
            float cell[4] = {r[0] + static_cast<float>(ix) * cw, r[1] + static_cast<float>(iy) * ch,
                             cw * (ix + 1 < nx ? 1 + kOverlap : 1), ch * (iy + 1 < ny ? 1 + kOverlap : 1)};
            ctx.batch.sprite(*s, toScreen, cell, color, {}, borderScale);
        }
    }
}

bool SpriteRenderer::coversView(const SpriteAtlas& atlas) const {
    const Sprite* s = fillView ? atlas.find(sprite) : nullptr;
    return s && s->opaque && color.a >= 1.0f;
}

void SpriteRenderer::registerType() {
    TypeBuilder<SpriteRenderer>("SpriteRenderer")
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size)
        .field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("fillView", &SpriteRenderer::fillView)
        .field("tile", &SpriteRenderer::tile)
        .customField("sortingOrder", [](SpriteRenderer& c, const Json& j, LoadContext& ctx) {
            readField(j, c.sortingOrder, ctx);
        })
        .rule([](const SpriteRenderer& s, RuleContext& rules) {
            RenderSystem::checkSprite(s, "sprite", s.sprite, rules);
            if (s.tile.x < 0 || s.tile.y < 0)
                rules.report(s, "tile", "expected world units of one repeat, 0 or more on each axis");
        });
}

}  // namespace engine
