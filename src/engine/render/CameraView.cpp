/*
 * Scales by pixels per unit, flips y and shifts so that `position` lands on the screen's centre.
 */
#include "engine/render/CameraView.h"

namespace engine {

Affine2 CameraView::worldToScreen() const {
    float k = pixelsPerUnit();
    float cx = static_cast<float>(screenWidth) * 0.5f, cy = static_cast<float>(screenHeight) * 0.5f;
    return {k, 0, 0, -k, cx - position.x * k, cy + position.y * k};
}

}  // namespace engine
