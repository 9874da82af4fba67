// Draws the posed skeleton of its entity's SkeletonAnimation: every slot's shape in the slot's colour, in
// slot order, over one dark outline around the whole figure so characters read against any background.
#pragma once

#include <vector>

#include "engine/render/DrawBatch.h"
#include "engine/render/Renderable.h"

namespace engine {

class SkeletonRenderer : public Renderable {
  public:
    /// Width of the outline around the figure, in world units; 0 draws none.
    float outlineWidth = 0.03f;
    /// Colour of that outline.
    Color outlineColor = Color::rgb(0x2b2d42);
    /// Multiplies every slot's colour (a flash when hit, a fade).
    Color tint;

    void draw(const RenderContext& ctx) override;
    /// Marks the skeleton animation as drawn in the world, so it is not posed while far off screen.
    void onEnable() override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();
};

class Skeleton;

/// The convex polygon `points` grown outwards by `distance` (any winding).
std::vector<Vec2> growConvex(const std::vector<Vec2>& points, float distance);

/// Draws the posed `skeleton`, skeleton space mapped to screen pixels by `toScreen`: an outline
/// `outlinePixels` wide behind every shape, then each slot's shape in its colour times `tint`.
void drawSkeleton(DrawBatch& batch, const Skeleton& skeleton, const Affine2& toScreen, float outlinePixels,
                  Color outlineColor, Color tint);

}  // namespace engine
