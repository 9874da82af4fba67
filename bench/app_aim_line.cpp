// The worst-case aim line: between two facing mirrors every ray hits, so one rebuild makes the full 101
// bounces with two ray casts each (203 casts) — the most a shooting-phase frame can ask of the aim line.
// Target: well inside the 200 µs of a running-level frame (the frame bench shows the rest).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/PolylineRenderer.h"
#include "game/flow/ToolEngine.h"
#include "game/player/ReflectRays.h"

namespace {

void BM_AimLineBetweenMirrors(benchmark::State& state) {
    engine::Log::setStderrLevel(engine::LogLevel::Error);
    auto eng = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 1, nullptr});
    auto& physics = eng->system<engine::PhysicsSystem>();
    for (float x : {-3.0f, 3.0f}) {
        engine::Entity* mirror = eng->createEntity("Mirror");
        mirror->setTag("ReflectObjects");
        mirror->setPosition({x, 0, 0});
        auto* box = mirror->add<engine::BoxCollider>();
        box->size = {0.2f, 40.0f};
        box->refreshShape();
    }
    engine::Entity* lazer = eng->createEntity("Lazer");
    lazer->add<engine::PolylineRenderer>();
    auto* rays = lazer->add<game::ReflectRays>();
    rays->reflectLayer = physics.mask({"Default"});
    rays->checkEnemyLayer = physics.mask({"Enemy"});
    rays->startPoint = {0, 0};
    rays->direction = {1, 0.01f};  // nearly level: the line zigzags slowly up between the mirrors
    physics.syncTransforms();
    rays->rebuild();
    if (rays->points().size() < 102) state.SkipWithError("the mirrors do not reflect the line 101 times");
    for (auto _ : state) {
        rays->rebuild();
        benchmark::DoNotOptimize(rays->points().data());
    }
    state.counters["points"] = static_cast<double>(rays->points().size());
}
BENCHMARK(BM_AimLineBetweenMirrors)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
