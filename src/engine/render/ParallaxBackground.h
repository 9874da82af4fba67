// A world's backdrop: a sky gradient, an optional sun, and silhouette layers (hills, mountains, a city
// skyline, a forest) that scroll slower than the world the further back they are.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Renderable.h"

namespace engine {

struct ParallaxLayer {
    enum class Shape { HILLS, MOUNTAINS, CITY, TREES };
    /// What the outline looks like.
    Shape shape = Shape::HILLS;
    /// Flat colour of the silhouette.
    Color color = Color::rgb(0x3d5a80);
    /// 0 stays fixed on screen (infinitely far), 1 moves with the world.
    float parallax = 0.5f;
    /// Height of the layer's foot line above the screen's centre, in world units.
    float baseline = -2.0f;
    /// Height of the tallest features above the foot line, in world units.
    float amplitude = 1.5f;
    /// Typical width of one feature (hill, peak, building, tree), in world units.
    float wavelength = 4.0f;
    /// Varies the outline between layers of the same shape.
    int seed = 1;

    /// Height of the outline above the foot line at layer coordinate `s` (world units along the layer).
    float heightAt(float s) const;
    /// The outline as (layer coordinate, height) points covering [from, to], corners included.
    std::vector<Vec2> outline(float from, float to) const;
};

class ParallaxBackground : public Renderable {
  public:
    ParallaxBackground() { sortingOrder = -1000; }

    /// Paints the sky gradient over the whole screen; off when a sky picture lies behind.
    bool sky = true;
    /// Sky colours at the top and the bottom of the screen.
    Color skyTop = Color::rgb(0x8ecae6);
    Color skyBottom = Color::rgb(0xfdf0d5);
    /// Draws a sun (or moon) disc with a soft halo.
    bool sun = true;
    Color sunColor = Color::rgb(0xfff3b0);
    /// Sun centre relative to the screen's centre in world units (it does not scroll).
    Vec2 sunPosition{4.0f, 2.5f};
    /// Sun radius in world units.
    float sunRadius = 0.9f;
    /// Drawn back to front in list order.
    std::vector<ParallaxLayer> layers;

    void draw(const RenderContext& ctx) override;
    /// The sky gradient fills the view when it is on and opaque at both ends.
    bool coversView(const SpriteAtlas&) const override {
        return sky && skyTop.a >= 1.0f && skyBottom.a >= 1.0f;
    }

    /// Registers the class and its content fields with the content loader.

    static void registerType();
};

}  // namespace engine
