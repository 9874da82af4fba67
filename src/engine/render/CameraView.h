// The orthographic view of the world: a camera position and a fixed height in world units, mapped onto a
// screen of some pixel size (world y up, screen y down).
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct CameraView {
    /// World units shown from the bottom to the top of the screen.
    static constexpr float kDefaultHeight = 10.0f;

    /// World point at the centre of the screen.
    Vec2 position;
    /// World units from the bottom to the top of the screen; the width follows the screen's aspect.
    float height = kDefaultHeight;
    /// Screen size in pixels.
    int screenWidth = 1280, screenHeight = 720;

    /// Screen pixels per world unit.
    float pixelsPerUnit() const { return height > 0 ? static_cast<float>(screenHeight) / height : 0; }
    /// World units visible from the left to the right edge.
    float width() const {
        return screenHeight > 0 ? height * static_cast<float>(screenWidth) / static_cast<float>(screenHeight)
                                : 0;
    }
    /// Maps world points to screen pixels.
    Affine2 worldToScreen() const;
    Vec2 toScreen(Vec2 world) const { return worldToScreen().apply(world); }
    /// Screen pixels back to the world point under them.
    Vec2 toWorld(Vec2 screen) const { return worldToScreen().inverse().apply(screen); }
};

}  // namespace engine
