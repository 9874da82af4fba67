/*
 * Finds the running level by its entity tag. The logging lookup is built on the quiet one, so both
 * return null in the same cases and a caller must check either result.
 */
#include "game/course/LevelRun.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"

namespace game {

LevelRun* LevelRun::findQuietly(engine::Engine& engine) {
    engine::Entity* holder = engine.findWithTag(kTag);
    return holder ? holder->get<LevelRun>() : nullptr;
}

LevelRun* LevelRun::find(engine::Engine& engine, std::string_view who) {
    LevelRun* run = findQuietly(engine);
    if (!run)
        engine::Log::error(std::string(who) + ": no GameController on an entity tagged " + std::string(kTag));
    return run;
}

}  // namespace game
