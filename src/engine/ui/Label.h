// A line (or lines) of text in DejaVu Sans on the canvas: size, colour, alignment inside the widget's
// rectangle, shrunk to fit its width rather than cut off.
#pragma once

#include <string>

#include "engine/ui/Alignment.h"
#include "engine/ui/Widget.h"

namespace engine {

class Label : public Widget {
  public:
    std::string text;
    /// Height of the font in canvas units.
    float fontSize = 32;
    Alignment alignment = Alignment::MIDDLE_CENTER;
    bool bold = false;
    /// Text wider than the rectangle is scaled down to fit it.
    bool shrinkToFit = true;
    /// A soft drop shadow that keeps light text readable on any background.
    bool shadow = false;
    Color shadowColor = Color::rgb(0x000000, 0.35f);

    void setText(std::string value) { text = std::move(value); }

    void drawWidget(const UIDrawContext& ctx, const Affine2& toScreen, Color tint) override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();
};

}  // namespace engine
