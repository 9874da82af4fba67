/*
 * Derives one uniform scale from the screen size and builds the visible size and the
 * canvas-to-pixel transform on it, so the three agree. Enabling and disabling add the canvas to
 * the UI system's list and take it out.
 */
#include "engine/ui/UICanvas.h"

#include <algorithm>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"

namespace engine {

float UICanvas::scaleFor(int width, int height) {
    if (width <= 0 || height <= 0) return 1.0f;
    // The smaller ratio wins, so the whole reference area fits: 2560×1080 gives min(2, 1.5) = 1.5
    // and about 1707×720 visible units.
    return std::min(static_cast<float>(width) / kReferenceWidth,
                    static_cast<float>(height) / kReferenceHeight);
}

Vec2 UICanvas::visibleSize(int width, int height) {
    float s = scaleFor(width, height);
    return {static_cast<float>(std::max(width, 1)) / s, static_cast<float>(std::max(height, 1)) / s};
}

Affine2 UICanvas::canvasToScreen(int width, int height) {
    float s = scaleFor(width, height);
    // The negative y scale turns y up into y down. At 1280×720 the canvas point (0, 360) lands on
    // pixel (640, 0).
    return {s, 0, 0, -s, static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
}

void UICanvas::onEnable() {
    if (auto* ui = engine().findSystem<UISystem>()) ui->addCanvas(this);
}

void UICanvas::onDisable() {
    if (auto* ui = engine().findSystem<UISystem>()) ui->removeCanvas(this);
}

void UICanvas::registerType() {
    TypeBuilder<UICanvas>("UICanvas").field("sortingOrder", &UICanvas::sortingOrder);
}

}  // namespace engine
