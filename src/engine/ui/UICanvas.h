// The root of a UI tree: 1280×720 virtual units, centre origin, y up, scaled uniformly to fit the screen.
// On a wider screen the canvas shows more width, on a taller one more height; nothing is cut off or
// stretched.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class UICanvas : public Component {
  public:
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;

    /// Canvases with a lower order are drawn first and are hit last.
    int sortingOrder = 0;

    /// Screen pixels per canvas unit on a `width` × `height` pixel screen.
    static float scaleFor(int width, int height);
    /// Canvas units visible across and up the screen (at least 1280 × 720).
    static Vec2 visibleSize(int width, int height);
    /// Maps canvas units (centre origin, y up) to screen pixels (top-left origin, y down).
    static Affine2 canvasToScreen(int width, int height);

    void onEnable() override;
    void onDisable() override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();
};

}  // namespace engine
