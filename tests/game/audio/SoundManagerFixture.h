// A small world for the sound manager: an engine with the game's content and the synthesized clips, a
// fresh in-memory preference store, silent audio, and helpers that read the manager's child entities.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/audio/SoundManager.h"

namespace game::test {

/// The headless frame: exactly 1/60 s of real time.
inline constexpr double kFrame = 1.0 / 60.0;

struct SoundManagerTest : ::testing::Test {
    engine::PreferenceStore store;
    engine::Engine engine;
    engine::LogCapture log;

    explicit SoundManagerTest(std::vector<std::string> roots = {SLOWSHOT_CONTENT_DIR,
                                                                SLOWSHOT_GENERATED_CONTENT_DIR}) {
        engine::Prefs::use(&store);
        engine.resources().setRoots(std::move(roots));
        engine::installContentLoading(engine);
        engine::Audio::install(engine, engine::AudioOutput::Silent);
        SoundManager::registerType();
        SoundManager::UseEngine(engine);
    }
    ~SoundManagerTest() override { engine::Prefs::use(nullptr); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
    SoundManager& manager() { return *SoundManager::Instance(); }
    engine::Audio& audio() { return engine::Audio::in(engine); }
    /// Audio sources on the manager's live child entities with exactly this name.
    std::vector<engine::AudioSource*> sources(const std::string& entityName) {
        std::vector<engine::AudioSource*> out;
        for (engine::Entity* e : manager().entity().children())
            if (!e->isDestroying() && e->name() == entityName) out.push_back(e->get<engine::AudioSource>());
        return out;
    }
    /// The one source on the child entity of this name, or null.
    engine::AudioSource* source(const std::string& entityName) {
        auto all = sources(entityName);
        return all.size() == 1 ? all.front() : nullptr;
    }
    std::shared_ptr<engine::AudioClip> clip(const std::string& path) {
        return engine.resources().load<engine::AudioClip>("SoundManager/" + path);
    }
};

}  // namespace game::test
