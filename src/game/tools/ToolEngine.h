// An engine set up like the game's, for the content tools, benchmarks and tests that run over the real
// content without the application: content roots, loaders, every component type, physics with the
// content's layers, skeletons, silent audio, and a render system with the sprite atlas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace engine {
class Engine;
enum class AudioOutput;
}

namespace game {

struct ToolEngineDef {
    /// Content folders, searched in order (the content folder first, then generated content).
    std::vector<std::string> roots;
    /// Seed of every random choice.
    uint64_t seed = 1;
    /// Where the render system draws; null keeps the lists and the atlas but draws nothing.
    SDL_Renderer* renderer = nullptr;
};

/// Everything the game needs of an engine before its first scene, for the application and the tools alike:
/// the content roots and loaders, every component type, physics with the content's layers (the loader
/// checks layer names), skeletons, and audio on `audio` (its clip loaders serve the sound manager's
/// template), to which the sound manager's requests go from now on. Presentation and services are the
/// caller's.
void setUpGameEngine(engine::Engine& engine, const std::vector<std::string>& roots, engine::AudioOutput audio);

/// A new engine as `def` says. The sound manager's requests go to it from now on. Problems with the
/// physics settings or the sprite recipes are logged and the engine is made anyway.
std::unique_ptr<engine::Engine> makeToolEngine(const ToolEngineDef& def);

}  // namespace game
