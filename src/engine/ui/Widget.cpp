/*
 * Works out a widget's local rectangle from size and pivot and tests points against it; drawing is
 * an empty default for subclasses to override.
 */
#include "engine/ui/Widget.h"

namespace engine {

void Widget::localRect(float out[4]) const {
    // A 100×100 widget with pivot 0.5 starts at (-50, -50); with pivot 0 it starts at the entity's
    // position.
    out[0] = -pivot.x * size.x;
    out[1] = -pivot.y * size.y;
    out[2] = size.x;
    out[3] = size.y;
}

bool Widget::contains(Vec2 p) const {
    float r[4];
    localRect(r);
    return p.x >= r[0] && p.x <= r[0] + r[2] && p.y >= r[1] && p.y <= r[1] + r[3];
}

void Widget::drawWidget(const UIDrawContext&, const Affine2&, Color) {}

}  // namespace engine
