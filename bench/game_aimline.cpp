// The worst case of the aim line, the frame's most expensive game step while aiming: two facing mirrors in
// front of the pivot, so every frame the line bounces to its limit (101 bounce points) and casts 203 rays
// of length 8, in the real level 1 with its colliders. Target: at most 60 µs per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Services.h"
#include "game/flow/GameController.h"
#include "game/flow/ToolEngine.h"
#include "game/player/ReflectRays.h"

namespace {

engine::Entity* mirror(engine::Engine& eng, engine::Vec2 centre) {
    eng.holdActivation();
    engine::Entity* e = eng.createEntity("Mirror");
    e->setLayer(engine::Layers::index("Reflect"));
    e->setTag("ReflectObjects");
    e->setPosition({centre.x, centre.y, 0});
    e->add<engine::BoxCollider>()->size = {0.2f, 6};
    eng.releaseActivation();
    return e;
}

/// Level 1 on the menu, with the aim line active at a pivot between two facing mirrors 6 apart.
struct MirrorHall {
    engine::PreferenceStore prefs;
    engine::AdSdk ads{engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1}};
    std::unique_ptr<engine::Engine> eng;
    game::ReflectRays* line = nullptr;
    engine::Vec2 pivot{-8.7f, 2.5f};

    MirrorHall() {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Prefs::use(&prefs);
        engine::Services::use(&ads);
        eng = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 1, nullptr});
        eng->loadSceneNow(std::string(game::GameController::kMainSceneName));
        eng->step(1.0 / 60.0);
        line = eng->findWithTag("Lazer")->get<game::ReflectRays>();
        mirror(*eng, {pivot.x + 3.1f, pivot.y});
        mirror(*eng, {pivot.x - 3.1f, pivot.y});
        eng->step(1.0 / 60.0);
        line->active();
        line->startPoint = pivot;
        line->direction = pivot + engine::Vec2{1, 0};
    }
    ~MirrorHall() {
        eng.reset();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Prefs::use(nullptr);
    }
};

void BM_AimLineBetweenFacingMirrors(benchmark::State& state) {
    MirrorHall hall;
    game::ReflectRays& line = *hall.line;
    for (auto _ : state) {
        line.rebuild();
        benchmark::DoNotOptimize(line.points().data());
    }
    if (line.points().size() != 102)
        state.SkipWithError(
            ("the line has " + std::to_string(line.points().size()) + " points, not 102").c_str());
    state.counters["points"] = static_cast<double>(line.points().size());
}
BENCHMARK(BM_AimLineBetweenFacingMirrors)->Unit(benchmark::kMicrosecond);

/// The same 203 casts (one, then a pair per bounce) straight through the physics system, for reference:
/// what the line costs beyond its ray casts.
void BM_Same203CastsAlone(benchmark::State& state) {
    MirrorHall hall;
    auto& physics = *hall.eng->findSystem<engine::PhysicsSystem>();
    engine::LayerMask reflect = hall.line->reflectLayer, enemies = hall.line->checkEnemyLayer;
    for (auto _ : state) {
        engine::Vec2 o = hall.pivot, r{1, 0};
        auto hit = physics.raycast(o, r, 8, reflect);
        for (int bounce = 0; bounce < 101 && hit; ++bounce) {
            r = -r;
            o = hit->point + r * game::ReflectRays::kBounceOffset;
            benchmark::DoNotOptimize(physics.raycast(o, r, 8, enemies));
            hit = physics.raycast(o, r, 8, reflect);
        }
    }
}
BENCHMARK(BM_Same203CastsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
