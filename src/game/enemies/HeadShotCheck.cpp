/*
 * Answers a landed hit with a marker at this zone's own entity; HitZone does the rest.
 */
#include "game/enemies/HeadShotCheck.h"

#include "engine/content/TypeBuilder.h"
#include "game/enemies/HeadshotMarker.h"

namespace game {

void HeadShotCheck::onHitLanded() { HeadshotMarker::spawnAbove(entity()); }

void HeadShotCheck::registerType() { engine::TypeBuilder<HeadShotCheck>("HeadShotCheck"); }

}  // namespace game
