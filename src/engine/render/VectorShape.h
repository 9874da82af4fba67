// One antialiased layer of a procedural picture: a geometric shape with a fill, an outline, or an erase.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace engine {

/// Layers are painted in picture pixels, x right and y down, (0, 0) the top-left corner of the picture.
struct VectorShape {
    enum class Kind {
        Rect,     ///< `rect` = x, y, w, h with corner `radius`
        Circle,   ///< `center`, `radius`
        Ellipse,  ///< `center`, `radii`, `rotation`
        Ring,     ///< `center`, `radius`, `width`; an arc from `startAngle` to `endAngle` with round caps
        Polygon,  ///< closed `points`, even-odd filled
        Path,     ///< open `points` stroked `width` wide with round joins and caps
        Star,     ///< `center`, `count` tips, `radius` (outer), `innerRadius`, `rotation`
    };
    Kind kind = Kind::Rect;
    float rect[4] = {0, 0, 0, 0};
    Vec2 center;
    float radius = 0;
    Vec2 radii;
    float innerRadius = 0;
    float width = 1;
    int count = 5;
    /// Degrees clockwise (the picture's y points down).
    float rotation = 0;
    /// Degrees clockwise from +x; equal values (the default) make a full ring.
    float startAngle = 0, endAngle = 0;
    std::vector<Vec2> points;

    bool hasFill = true;
    Color fill;
    /// When set, the fill runs from `fill` at the shape's top to `fillBottom` at its bottom.
    bool gradient = false;
    Color fillBottom;
    float strokeWidth = 0;
    Color stroke;
    /// Multiplies the alpha of the whole layer.
    float opacity = 1;
    /// Removes coverage from what lies below instead of painting.
    bool erase = false;
    /// With `erase`: removes everything outside the shape instead of inside (cuts a picture to a badge).
    bool invert = false;

    /// Signed distance in pixels from `p` to the shape's outline: negative inside.
    float distance(Vec2 p) const;
    /// Pixel bounds (x0, y0, x1, y1) that hold every painted pixel, outline and antialiasing included.
    void bounds(float out[4]) const;
    /// Paints the layer onto `image`.
    void paint(Image& image) const;
};

}  // namespace engine
