// The immediate-mode GUI pass: components draw labels in screen pixels from their onGui hook, after the
// world and the canvas. Every call of the pass is also recorded, so tests can read what was drawn.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Alignment.h"

namespace engine {

class DrawBatch;
class TextCache;

/// A screen rectangle in pixels, (0, 0) at the top-left, y down.
struct GuiRect {
    float x = 0, y = 0, width = 0, height = 0;
};

/// How a GUI label looks.
struct GuiStyle {
    /// Font height in screen pixels.
    int fontSize = 14;
    Alignment alignment = Alignment::UPPER_LEFT;
    Color textColor{1, 1, 1, 1};
    bool bold = false;
};

class Gui {
  public:
    struct LabelCall {
        GuiRect rect;
        std::string text;
        GuiStyle style;
    };

    /// A pass over a `width` × `height` pixel screen; without a batch or text cache it only records.
    Gui(int width, int height, DrawBatch* batch = nullptr, TextCache* text = nullptr);

    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    /// Draws `text` aligned inside `rect`; empty text draws nothing (but is recorded).
    void label(const GuiRect& rect, const std::string& text, const GuiStyle& style = {});
    /// Every label call of this pass, in order.
    const std::vector<LabelCall>& labels() const { return labels_; }

  private:
    int width_, height_;
    DrawBatch* batch_;
    TextCache* text_;
    std::vector<LabelCall> labels_;
};

}  // namespace engine
