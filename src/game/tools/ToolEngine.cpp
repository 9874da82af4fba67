/*
 * Prepares an engine in two layers: a shared setup that works on an engine the caller already
 * owns, and a tool version that makes a seeded one, runs that setup with silent audio and adds
 * rendering on top.
 */
#include "game/tools/ToolEngine.h"

#include "engine/audio/Audio.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/skeleton/SkeletonSystem.h"
#include "engine/ui/UiTypes.h"
#include "game/audio/SoundManager.h"
#include "game/tools/GameComponents.h"

namespace game {

void setUpGameEngine(engine::Engine& eng, const std::vector<std::string>& roots, engine::AudioOutput audio) {
    eng.resources().setRoots(roots);
    engine::installContentLoading(eng);
    engine::registerRenderTypes();
    engine::registerUiTypes();
    engine::PhysicsSystem::registerTypes();
    engine::SkeletonSystem::registerTypes();
    registerGameComponents();
    engine::PhysicsSystem::install(eng);
    engine::SkeletonSystem::install(eng);
    engine::Audio::install(eng, audio);
    SoundManager::UseEngine(eng);
}

std::unique_ptr<engine::Engine> makeToolEngine(const ToolEngineDef& def) {
    auto eng = std::make_unique<engine::Engine>(def.seed);
    // Must come before the atlas lookup below, which searches the content roots set here.
    setUpGameEngine(*eng, def.roots, engine::AudioOutput::Silent);
    auto& render = eng->addSystem<engine::RenderSystem>(def.renderer);
    if (auto atlas = eng->resources().resolve("sprites", {".json"}))
        render.loadAtlas(*atlas);
    else
        engine::Log::error("no sprites.json under the content roots; sprites will not draw");
    // Never null: a missing atlas shows only in the log, so the caller cannot tell it from the
    // result.
    return eng;
}

}  // namespace game
