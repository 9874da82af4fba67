// Collects textured triangles in screen pixels and hands them to SDL_RenderGeometry in as few calls as
// possible: consecutive draws from the same texture become one call.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteAtlas;

/// How much of a sprite is drawn, and from which side it grows (a health bar, a cooldown).
struct SpriteFill {
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    /// 0..1; 1 draws the whole sprite.
    float amount = 1;
    /// The side the drawn part starts from.
    Direction direction = Direction::LeftToRight;
};

class DrawBatch {
  public:
    /// Draws onto `renderer` with the pictures of `atlas`; both must outlive the batch. Solid shapes and
    /// lines go untextured: a CPU rasterizer (SDL's own, or Mesa's behind OpenGL) fills them far faster than
    /// triangles sampling a white texel, which is worth the extra call where they meet sprites.
    DrawBatch(SDL_Renderer* renderer, const SpriteAtlas& atlas);

    /// Draws `sprite` on the local rectangle `rect` = (x, y, w, h), y up, mapped to screen pixels by
    /// `toScreen`, tinted by `tint`. A sliced sprite keeps its borders at `borderScale` screen pixels per
    /// sprite pixel; `fill` crops the picture without squeezing it.
    void sprite(const Sprite& sprite, const Affine2& toScreen, const float rect[4], Color tint,
                SpriteFill fill = {}, float borderScale = 1);
    /// A solid rectangle (x, y, w, h) in local units mapped by `toScreen`.
    void rect(const Affine2& toScreen, const float rect[4], Color color);
    /// A line through `points` (already in screen pixels), `width` pixels wide, with mitred joins limited
    /// to twice the width so sharp corners do not spike.
    void polyline(const std::vector<Vec2>& points, float width, Color color);
    /// A filled convex polygon in screen pixels (a fan from the first point).
    void convex(const std::vector<Vec2>& points, Color color);
    /// A filled circle in screen pixels: `segments` around when small, the atlas's disc picture when large.
    void circle(Vec2 center, float radius, Color color, int segments = 32);
    /// Solid-coloured triangles in screen pixels: `positions` with one colour each, `indices` three per
    /// triangle (indices into `positions`).
    void mesh(const std::vector<Vec2>& positions, const std::vector<Color>& colors,
              const std::vector<int>& indices);
    /// A whole texture (a text label) on the screen-pixel quad with corners `corners` (top-left, top-right,
    /// bottom-right, bottom-left), tinted by `tint`.
    void texture(SDL_Texture* texture, const Vec2 corners[4], Color tint);

    /// Sends what is collected to the renderer.
    void flush();
    /// Off: what is drawn replaces the pixels under it instead of blending over them, for opaque pictures
    /// that cover what is behind them anyway (a sky); a renderer then need not read what it covers. Sends
    /// what is collected first. Default on.
    void setBlending(bool on);
    /// The screen in pixels: geometry wholly outside it is dropped before it reaches the renderer.
    void setViewport(int width, int height) {
        viewWidth_ = static_cast<float>(width);
        viewHeight_ = static_cast<float>(height);
    }
    /// Geometry calls made since construction or the last `resetStats`.
    int drawCalls() const { return drawCalls_; }
    /// Triangles sent since construction or the last `resetStats`.
    long long triangles() const { return triangles_; }
    /// Pixels covered by the triangles sent (within the viewport, each layer counted: the overdraw), summed
    /// only while `setMeasureCoverage` is on (benchmarks), since it costs a clip of every triangle.
    double coveredPixels() const { return covered_; }
    void setMeasureCoverage(bool on) { measureCoverage_ = on; }
    void resetStats() {
        drawCalls_ = 0;
        triangles_ = 0;
        covered_ = 0;
    }
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    void use(SDL_Texture* texture);
    /// True when the box around `points`, grown by `margin` pixels, lies wholly outside the viewport.
    bool outside(const Vec2* points, size_t count, float margin) const;
    void quad(SDL_Texture* texture, const Vec2 p[4], const Vec2 uv[4], SDL_Color c);

    SDL_Renderer* renderer_;
    const SpriteAtlas& atlas_;
    SDL_Texture* current_ = nullptr;
    bool blending_ = true;
    float viewWidth_ = 1e9f, viewHeight_ = 1e9f;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int drawCalls_ = 0;
    long long triangles_ = 0;
    double covered_ = 0;
    bool measureCoverage_ = false;
};

/// 0..1 colour to the byte colour that SDL vertices carry.
SDL_Color toSdlColor(Color c);

}  // namespace engine
