// Checks all content before the game relies on it and lists every problem with its file and place.
#pragma once

#include <string>
#include <vector>

#include "engine/content/LoadContext.h"

namespace game {

class ContentValidator {
  public:
    /// Every problem in the content under `roots` (the first root is the content folder that is walked;
    /// the others, such as generated clips, are only searched):
    /// - each template (under templates/ and ui/), scene, skeleton and the sound manager's template as the
    ///   loaders read them, and
    ///   physics.json, ads.json, every "*.mixer.json" and sprites.json through the game's own parsers, so
    ///   that content with no problem here is content the game loads; the sound manager's template with
    ///   exactly one SoundManager;
    /// - the scene "MainGame": "MapObjects", the player with its controller, the controller with its
    ///   lists (ten worlds of at least start, end and one middle; a boss arena, a decoration, an enemy of
    ///   each facing and a boss each at least one), backgrounds and icons in the sprite atlas, an inactive
    ///   boss bar, the ad manager and the aim line;
    /// - every character skeleton's bones ("root", "hand2", "Gun", "face") and the animations the player
    ///   plays; the enemy's "shoot" and the boss's "hit" and "idle"; hit zones on enemies and bosses;
    /// - every segment: tagged NodeContainer, a non-empty node list of its own nodes, an end point of its
    ///   own, no depth step on a straight leg reaching `minDistance`, positive aim-sweep and somersault
    ///   times, repeat nodes where the run loop needs them, a boss marker in each arena, known sprites;
    /// - every boss a Boss with positive hit points; every hazard wired as its code expects: gas boxes
    ///   tagged with a trigger and a blast, switches and detectors with triggers and a lever to tell,
    ///   metal balls and arrow guns with the parts their switches find and release.
    /// Empty when the content is sound.
    static std::vector<engine::ContentError> validate(const std::vector<std::string>& roots);
};

}  // namespace game
