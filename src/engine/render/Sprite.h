// A named picture of the atlas: where it lies on its page, its own pixel size, pivot and nine-slice borders.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace engine {

struct Sprite {
    /// Name in the recipes.
    std::string name;
    /// Atlas page that holds the picture.
    int page = 0;
    /// Pixel rectangle on the page; width and height are the sprite's own pixel size.
    int x = 0, y = 0, width = 0, height = 0;
    /// Texture coordinates of the rectangle on the page (0..1, v down).
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    /// Pixels at the left, top, right and bottom that keep their size when the sprite is drawn larger or
    /// smaller than its own size; all zero for a plainly scaled picture.
    float slice[4] = {0, 0, 0, 0};
    /// Point of the picture that sits on the entity's position, 0..1 from the bottom-left corner.
    Vec2 pivot{0.5f, 0.5f};
    /// Every pixel of the picture is fully opaque.
    bool opaque = false;

    bool sliced() const { return slice[0] > 0 || slice[1] > 0 || slice[2] > 0 || slice[3] > 0; }
    Vec2 pixelSize() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

}  // namespace engine
