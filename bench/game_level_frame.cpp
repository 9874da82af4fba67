// One frame of a running level, headless: the real content's level 1 (and a boss level, whose path loops
// for ever) started and running, each frame 1/60 s of real time: input, fixed steps, the run loop, the
// camera, skeletons, audio. Target: at most 200 µs, and at most 1.5x what raw Box2D takes for one step
// and 203 ray casts of length 8 in the same world (built below from the level's colliders).
// Arguments: the stored level; the time scale in percent (100 normal, 30 slow motion).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Services.h"
#include "game/flow/GameConstant.h"
#include "game/flow/GameController.h"
#include "game/flow/ToolEngine.h"
#include "game/player/PlayerController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct RunningLevel {
    engine::PreferenceStore prefs;
    engine::AdSdk ads{engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1}};
    std::unique_ptr<engine::Engine> eng;
    int level;

    explicit RunningLevel(int storedLevel) : level(storedLevel) {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Prefs::use(&prefs);
        engine::Services::use(&ads);
        eng = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 1, nullptr});
        start();
    }
    ~RunningLevel() {
        eng.reset();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Prefs::use(nullptr);
    }

    game::GameController& controller() const {
        return *eng->findWithTag("GameController")->get<game::GameController>();
    }
    /// A fresh attempt of the level, started and a second into its run.
    void start() {
        game::GameConstant::setCurrentLevel(level);
        eng->loadSceneNow(std::string(game::GameController::kMainSceneName));
        controller().startGame();
        for (int i = 0; i < 60; ++i) eng->step(kFrame);
    }
};

void BM_LevelFrame(benchmark::State& state) {
    RunningLevel run(static_cast<int>(state.range(0)));
    float scale = static_cast<float>(state.range(1)) / 100.0f;
    run.eng->time().timeScale = scale;
    for (auto _ : state) {
        run.eng->step(kFrame);
        if (!run.controller().isStartGame) {
            state.PauseTiming();
            run.start();
            run.eng->time().timeScale = scale;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LevelFrame)->Args({1, 100})->Args({1, 30})->Args({11, 100})->Unit(benchmark::kMicrosecond);

// ---- the same world in raw Box2D ----

struct Closest : b2RayCastCallback {
    b2Fixture* hit = nullptr;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
        hit = f;
        return fraction;
    }
};

struct RawWorld {
    b2World world{{0, -9.81f}};
    std::vector<std::pair<b2Vec2, b2Vec2>> rays;

    /// Every box collider of the running level as a fixture, static or dynamic like its body.
    explicit RawWorld(engine::Engine& eng, engine::Vec2 around) {
        eng.forEachComponent([&](engine::Component& c) {
            auto* box = dynamic_cast<engine::BoxCollider*>(&c);
            if (!box || !box->isActiveAndEnabled()) return;
            engine::Entity& e = box->entity();
            b2BodyDef d;
            d.type = box->attachedRigidBody() ? b2_dynamicBody : b2_staticBody;
            d.position = {e.position().x, e.position().y};
            d.angle = e.rotation() * engine::kDegToRad;
            b2Body* body = world.CreateBody(&d);
            engine::Vec2 scale = e.lossyScale();
            b2PolygonShape s;
            s.SetAsBox(std::abs(box->size.x * scale.x) / 2, std::abs(box->size.y * scale.y) / 2,
                       {box->offset.x * scale.x, box->offset.y * scale.y}, 0);
            b2FixtureDef fd;
            fd.shape = &s;
            fd.isSensor = box->isTrigger;
            fd.density = 1;
            body->CreateFixture(&fd);
        });
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> dir(0, 360), spread(-4, 4);
        for (int i = 0; i < 203; ++i) {
            engine::Vec2 d = engine::directionFromDegrees(dir(rng));
            rays.push_back({{around.x + spread(rng), around.y + 1.3f}, {d.x, d.y}});
        }
    }
};

void BM_LevelWorld_RawBox2DStepAnd203Raycasts(benchmark::State& state) {
    RunningLevel run(static_cast<int>(state.range(0)));
    engine::Vec2 player = run.controller().playerController->entity().position().xy();
    RawWorld raw(*run.eng, player);
    state.counters["fixtures"] = static_cast<double>(raw.world.GetBodyCount());
    for (auto _ : state) {
        raw.world.Step(0.02f, 8, 3);
        for (const auto& [origin, dir] : raw.rays) {
            Closest c;
            raw.world.RayCast(&c, origin, origin + 8.0f * dir);
            benchmark::DoNotOptimize(c.hit);
        }
    }
}
BENCHMARK(BM_LevelWorld_RawBox2DStepAnd203Raycasts)->Arg(1)->Arg(11)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
