#include "game/course/MathParabola.h"

namespace game {

namespace {
// Written as a weighted sum rather than a + (b − a)·t so that t = 1 gives b to the last bit: the run loop
// measures arrival by distance, and the depth must match the node exactly.
float mix(float a, float b, float t) { return a * (1 - t) + b * t; }
}  // namespace

engine::Vec3 MathParabola::Parabola(engine::Vec3 start, engine::Vec3 end, float height, float t) {
    float rise = -4 * height * t * t + 4 * height * t;
    float u = engine::clamp01(t);
    return {mix(start.x, end.x, u), rise + mix(start.y, end.y, u), mix(start.z, end.z, u)};
}

}  // namespace game
