// Base of the UI components that occupy a rectangle on the canvas (labels, sprite widgets): its size,
// pivot and anchor, its tint, and whether it catches presses.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class DrawBatch;
class TextCache;
class SpriteAtlas;

/// What a widget needs to draw itself.
struct UIDrawContext {
    DrawBatch& batch;
    TextCache* text;
    const SpriteAtlas& atlas;
    /// Screen pixels per canvas unit.
    float canvasScale;
};

class Widget : public Component {
  public:
    /// Width and height in canvas units (before the entity's scale).
    Vec2 size{100, 100};
    /// Point of the rectangle at the entity's position, 0..1 from the bottom-left corner.
    Vec2 pivot{0.5f, 0.5f};
    /// Point of the parent's rectangle (the visible canvas for a top-level widget) that the entity's local
    /// position is measured from, 0..1 from its bottom-left; the centre by default. Pins a control to an
    /// edge of the screen whatever the screen's aspect.
    Vec2 anchor{0.5f, 0.5f};
    Color color;
    /// Presses on this rectangle stop here (a dialog's backdrop) even without a control on it.
    bool raycastTarget = false;

    /// The rectangle in local canvas units: x, y (bottom-left), width, height.
    void localRect(float out[4]) const;
    /// True when the local point lies inside the rectangle.
    bool contains(Vec2 local) const;
    /// Draws the widget; `toScreen` maps local canvas units to screen pixels.
    virtual void drawWidget(const UIDrawContext& ctx, const Affine2& toScreen, Color tint);
};

}  // namespace engine
