// The physics settings of content/physics.json: gravity, solver iterations, the named layers and which of
// them collide.
//
// Format:
//     {
//       "gravity": [0, -9.81],
//       "velocityIterations": 8, "positionIterations": 3,
//       "layers": ["Default", "Player", ...],            // index = position in the list, at most 32
//       "collisions": {"Default": ["Default", "Player"], ...}
//     }
// "collisions" lists, per layer, the layers it touches; the relation is symmetric (listing a pair once is
// enough) and a pair listed nowhere does not touch. Without "collisions" every layer touches every layer.
// Triggers, solid contacts and nothing else obey the matrix; ray casts filter by their own mask.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/LoadContext.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

struct PhysicsSettings {
    /// Largest gravity component accepted, m/s²: a hundred times Earth's. Beyond it a body crosses the screen
    /// within a step and the solver's speeds overflow (1e308 hangs the world).
    static constexpr double kMaxGravity = 1000;
    /// Most solver iterations accepted for either count. Box2D recommends 8 and 3; each step costs in
    /// proportion, so a count in the thousands already stalls a frame.
    static constexpr int64_t kMaxIterations = 100;

    /// Metres per second squared.
    Vec2 gravity{0, -9.81f};
    /// Solver iterations per step for velocities and for positions (Box2D's recommended 8 and 3).
    int velocityIterations = 8;
    /// See velocityIterations.
    int positionIterations = 3;
    /// Layer names by index; index 0 is "Default".
    std::vector<std::string> layers{"Default"};
    /// Which layers touch; all of them when the file has no "collisions".
    CollisionMatrix matrix;

    /// Reads the settings from JSON text. Every problem is appended to `errors` (with `file` and the JSON
    /// pointer); the parts that could be read are kept and the rest keep their defaults. Gravity must lie
    /// within ±kMaxGravity, each iteration count within 1..kMaxIterations.
    static PhysicsSettings parse(std::string_view text, const std::string& file,
                                 std::vector<ContentError>& errors);
};

}  // namespace engine
