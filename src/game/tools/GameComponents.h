// The list of the game's component classes, registered with the content loader by name.
//
// Floor: the top floor: the game put together (every component registered, the engine set up) and the
// tools that load it whole (validator, level renderer). It stands on every other floor.
#pragma once

namespace game {

/// Registers every game component with the content loader; idempotent.
void registerGameComponents();

}  // namespace game
