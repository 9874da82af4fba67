// Draws the assembled course of one level into a PNG: the course as the game draws it, and over it the
// path with each leg by its movement, the jump arcs, the shooting stretches with their aim sweeps, the
// nodes by action, the spawn markers and the seams between segments, with a legend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class LevelRenderer {
  public:
    /// Picture pixels per world unit.
    static constexpr float kPixelsPerUnit = 40.0f;
    /// Widest picture made, in pixels; a longer course is drawn smaller to fit.
    static constexpr int kMaxWidth = 12000;

    /// Assembles level `level` from the content under `roots` as a fresh load of "MainGame" would, with the
    /// random choices seeded by `seed` and without touching the saved progress, and writes the picture to
    /// `outPath`. False, with a log line, when the course has no nodes or the picture cannot be made.
    static bool render(const std::vector<std::string>& roots, int level, const std::string& outPath,
                       uint64_t seed = 1);
};

}  // namespace game
