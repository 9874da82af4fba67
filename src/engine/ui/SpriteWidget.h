// An atlas sprite on the canvas: by name, tinted, optionally drawn only in part (a fill amount growing
// from one side), at the widget's size or the sprite's own pixel size.
#pragma once

#include <string>

#include "engine/render/DrawBatch.h"
#include "engine/ui/Widget.h"

namespace engine {

class SpriteWidget : public Widget {
  public:
    std::string sprite;
    /// 0..1 of the picture drawn, from the side `fillDirection` names.
    float fillAmount = 1;
    SpriteFill::Direction fillDirection = SpriteFill::Direction::LeftToRight;
    /// Draws the sprite at its own aspect inside the rectangle instead of filling it.
    bool preserveAspect = false;

    void setSprite(const std::string& name) { sprite = name; }
    /// Sets the fill amount, clamped to 0..1.
    void setFillAmount(float amount) { fillAmount = clamp01(amount); }
    /// The widget takes the sprite's own pixel size (one canvas unit per sprite pixel). False when the
    /// sprite is unknown or there is no atlas.
    bool makePixelPerfect();

    void drawWidget(const UIDrawContext& ctx, const Affine2& toScreen, Color tint) override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();

  private:
    std::string missingLogged_;
};

}  // namespace engine
