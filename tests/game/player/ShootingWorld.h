// A world for the shooting tests: an engine like the game's over the real content (its layers, templates
// and the MainGame scene), with input for scripted taps, fresh in-memory preferences and an ad network,
// and helpers to place colliders and run frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Services.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/tools/ToolEngine.h"

namespace shooting {

constexpr double kFrame = 1.0 / 60.0;

class ShootingWorld : public ::testing::Test {
  protected:
    explicit ShootingWorld(uint64_t seed = 1) {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Prefs::use(&prefs);
        engine::Services::use(&ads);
        eng = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, seed, nullptr});
        input = &eng->addSystem<engine::Input>();
        physics = eng->findSystem<engine::PhysicsSystem>();
    }
    ~ShootingWorld() override {
        eng.reset();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Prefs::use(nullptr);
        engine::Log::setStderrLevel(engine::LogLevel::Info);
    }

    /// A solid box on `layer`, centred at `centre`, turned by `degrees`; tagged `tag` when not empty.
    engine::Entity* box(std::string_view layer, engine::Vec2 centre, engine::Vec2 size,
                        std::string_view tag = {}, float degrees = 0) {
        eng->holdActivation();
        engine::Entity* e = eng->createEntity(std::string(layer) + "Box");
        e->setLayer(engine::Layers::index(layer));
        e->setTag(std::string(tag));
        e->setPosition({centre.x, centre.y, 0});
        e->setRotation(degrees);
        e->add<engine::BoxCollider>()->size = size;
        eng->releaseActivation();
        return e;
    }
    /// A mirror: a thin box on "Reflect" tagged "ReflectObjects" whose face lies at `x`, toward −x for a
    /// `facing` of 1 and toward +x for −1.
    engine::Entity* verticalMirror(float x, float facing) {
        return box("Reflect", {x + facing * 0.1f, 0}, {0.2f, 20}, "ReflectObjects");
    }
    /// An instance of the content template at `path` ("templates/enemies/Enemy").
    engine::Entity* spawn(const std::string& path, engine::Vec2 at, float degrees = 0) {
        return eng->instantiate(eng->resources().load<engine::Template>(path), {at.x, at.y, 0}, degrees);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->step(kFrame);
    }
    /// A press in an empty part of the screen this frame, released the next.
    void tap() {
        input->injectPress({640, 420});
        eng->step(kFrame);
        input->injectRelease({640, 420});
    }

    /// The real scene, as a fresh attempt of the stored level (1 on a fresh save).
    void loadMainGame() { ASSERT_TRUE(eng->loadSceneNow(std::string(game::GameController::kMainSceneName))); }
    game::GameController& controller() const {
        return *eng->findWithTag("GameController")->get<game::GameController>();
    }
    game::PlayerController& player() const {
        return *eng->findWithTag("Player")->get<game::PlayerController>();
    }

    engine::PreferenceStore prefs;
    engine::AdSdk ads{engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1}};
    std::unique_ptr<engine::Engine> eng;
    engine::Input* input = nullptr;
    engine::PhysicsSystem* physics = nullptr;
};

}  // namespace shooting
