// The neighbour check: when a shooting stretch ends (an END_SHOOT node), every enemy within the player's
// reach shoots back, so no enemy of the segment before or after may stand within that reach: the level's
// own sweeps never aim at it. Segments chain in any order, so every segment that may come before is checked
// against every one that may come after, both ways. The shapes are the game's own, read in a play
// (SegmentShape): the reach area at each END_SHOOT arrival and the enemies' bodies.
#pragma once

#include <string>
#include <vector>

#include "sweeps/CoursePlay.h"

namespace sweeps {

/// A segment as the check sees it: its template path and its shape.
struct Neighbour {
    std::string name;
    const SegmentShape* shape = nullptr;
};

/// One line per enemy of one segment within reach of an END_SHOOT node of its neighbour, when each of
/// `before` may be followed by each of `after` ("templates/world2/Pit enemy at (8.2, 0) is within reach of
/// templates/world2/Slide/N3").
std::vector<std::string> reachWarnings(const std::vector<Neighbour>& before,
                                       const std::vector<Neighbour>& after);

}  // namespace sweeps
