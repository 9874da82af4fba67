#include "game/GameComponents.h"

namespace game {

void registerGameComponents() {}

}  // namespace game
