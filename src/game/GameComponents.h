// The list of the game's component classes, registered with the content loader by name.
#pragma once

namespace game {

/// Registers every game component with the content loader; idempotent.
void registerGameComponents();

}  // namespace game
