// Draws one atlas sprite at its entity's transform in the world.
#pragma once

#include <string>

#include "engine/render/Renderable.h"

namespace engine {

class SpriteRenderer : public Renderable {
  public:
    /// Sprite pixels per world unit when `size` is left at zero.
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    /// Atlas name of the picture; an unknown name draws nothing (logged once per name).
    std::string sprite;
    Color color;
    /// Size in world units before the entity's scale; (0, 0) takes the sprite's pixel size / pixelsPerUnit.
    Vec2 size;
    float pixelsPerUnit = kDefaultPixelsPerUnit;
    bool flipX = false, flipY = false;
    /// Covers the whole camera view instead (a sky behind everything); the entity's transform is ignored.
    bool fillView = false;
    /// World units of one repeat of the picture across `size` (bricks, planks, a strip of grass); a zero
    /// component stretches along that axis instead. Whole pictures always fit: the count of repeats is
    /// rounded, so each is squeezed or widened a little, and it is capped at kMaxTiles (larger repeats).
    Vec2 tile;
    /// Most repeats one tiled sprite draws, so that a tiny `tile` on a huge block costs a bounded frame.
    static constexpr int kMaxTiles = 4096;

    /// Sets the picture by atlas name.
    void setSprite(const std::string& name) { sprite = name; }
    /// The size drawn, in world units before the entity's scale.
    Vec2 drawSize(const SpriteAtlas& atlas) const;

    void draw(const RenderContext& ctx) override;
    /// An opaque picture filling the view, untinted by any transparency.
    bool coversView(const SpriteAtlas& atlas) const override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();

  private:
    std::string missingLogged_;
};

}  // namespace engine
