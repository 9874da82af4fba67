/*
 * Registers the type by name alone, with no fields or rules.
 */
#include "game/enemies/BodyShotCheck.h"

#include "engine/content/TypeBuilder.h"

namespace game {

void BodyShotCheck::registerType() { engine::TypeBuilder<BodyShotCheck>("BodyShotCheck"); }

}  // namespace game
