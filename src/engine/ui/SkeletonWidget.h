// Shows the posed skeleton of its entity's SkeletonAnimation on the canvas: a character in a cell, the
// large avatar of a panel. The skeleton's origin sits on the entity's position.
#pragma once

#include "engine/ui/Widget.h"

namespace engine {

class SkeletonWidget : public Widget {
  public:
    /// Canvas units per skeleton metre.
    float unitsPerMetre = 100;
    /// Width of the outline around the figure, in canvas units; 0 draws none.
    float outlineWidth = 3;
    /// Colour of that outline.
    Color outlineColor = Color::rgb(0x2b2d42);

    void drawWidget(const UIDrawContext& ctx, const Affine2& toScreen, Color tint) override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();
};

}  // namespace engine
