#include "game/enemies/HeadShotCheck.h"

#include "engine/content/TypeBuilder.h"

namespace game {

void HeadShotCheck::registerType() { engine::TypeBuilder<HeadShotCheck>("HeadShotCheck"); }

}  // namespace game
