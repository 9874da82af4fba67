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
    ///   loaders read them, with what the content rules of their classes report (each class declares its
    ///   own beside its fields: hazards their wiring, enemies and bosses their tag, skeleton and hit zones,
    ///   nodes their times, the player its characters' bones and animations, sprites their atlas names);
    ///   physics.json, ads.json, every "*.mixer.json" and sprites.json through the game's own parsers, so
    ///   that content with no problem here is content the game loads; the sound manager's template with
    ///   exactly one SoundManager;
    /// - the scene "MainGame" as a whole: "MapObjects", the player, the controller and the ad manager on
    ///   their tagged entities, the aim line, and the controller's lists (ten worlds of at least start, end
    ///   and one middle; a boss arena, a decoration, an enemy of each facing and a boss each at least
    ///   one), backgrounds and icons in the sprite atlas, an inactive boss bar;
    /// - what each list needs of its templates: an Enemy1 or a Boss on each enemy or boss; on each segment
    ///   a tagged NodeContainer, no depth step on a straight leg reaching `minDistance` (within it and
    ///   across every seam the run loop may join), repeat nodes where the run loop needs them and none
    ///   where it must not loop, a boss marker in each arena.
    /// Empty when the content is sound.
    static std::vector<engine::ContentError> validate(const std::vector<std::string>& roots);
};

}  // namespace game
