// The worst case of the aim line, the frame's most expensive game step while aiming: two facing mirrors in
// front of the pivot, so every frame the line bounces to its limit (101 bounce points), in the real level 1
// with its colliders. Each segment is swept once and its three rays (the reflective one, the watch's, the
// stop test) are answered from the swept colliders.
//
// The reference is raw Box2D on a clone of the same world (bench/RawClone.h) casting the same line the
// plain way: the first ray, then a reflective and a watch ray per bounce (203 casts, the line before it
// had a stop test), and the same plus one stop cast per segment (304, what the line asks today).
// Goals: at most 60 µs a frame, and at most 1.1x the 203 raw casts.
// The raw benchmark's argument is its count of casts. Under callgrind (bench/Collect.h) the sections are
// "aimline", "raw203" and "raw304"; the counter "collected" says how many iterations callgrind's count covers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Collect.h"
#include "RawClone.h"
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
#include "game/player/ReflectRays.h"
#include "game/tools/ToolEngine.h"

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

// Copies the game's world into the clone at the next step.
struct CloneAtStep : engine::PhysicsWorldObserver {
    bench::RawClone& clone;
    const engine::PhysicsWorld& ours;
    CloneAtStep(bench::RawClone& c, const engine::PhysicsWorld& w) : clone(c), ours(w) {}
    void beforeStep(const b2World& world, float) override { clone.sync(world, ours); }
    void raycast(engine::Vec2, engine::Vec2, float, engine::LayerMask, bool) override {}
    void overlapPoint(engine::Vec2, engine::LayerMask, bool) override {}
};

/// Level 1 on the menu, with the aim line active at a pivot between two facing mirrors 6 apart, and its
/// world cloned into raw Box2D.
struct MirrorHall {
    engine::PreferenceStore prefs;
    engine::AdSdk ads{engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1}};
    std::unique_ptr<engine::Engine> eng;
    game::ReflectRays* line = nullptr;
    engine::Vec2 pivot{-8.7f, 2.5f};
    std::unique_ptr<bench::RawClone> raw;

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
        auto& physics = *eng->findSystem<engine::PhysicsSystem>();
        raw = std::make_unique<bench::RawClone>(
            b2Vec2{physics.settings().gravity.x, physics.settings().gravity.y},
            physics.settings().velocityIterations, physics.settings().positionIterations);
        CloneAtStep cloning(*raw, physics.world());
        physics.world().setObserver(&cloning);
        // Frames until a fixed step has run: the mirrors are in the world, and in the clone.
        for (int i = 0; i < 3; ++i) eng->step(1.0 / 60.0);
        physics.world().setObserver(nullptr);
        raw->step(0);  // the clone's static bodies where the game's are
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
        bench::Section s("aimline");
        line.rebuild();
        benchmark::DoNotOptimize(line.points().data());
    }
    if (line.points().size() != 102)
        state.SkipWithError(
            ("the line has " + std::to_string(line.points().size()) + " points, not 102").c_str());
    state.counters["points"] = static_cast<double>(line.points().size());
    state.counters["collected"] = static_cast<double>(bench::collectedTimes());
}
BENCHMARK(BM_AimLineBetweenFacingMirrors)->Unit(benchmark::kMicrosecond);

/// The line cast the plain way in raw Box2D: the first ray, then per bounce a reflective ray and the
/// watch's ray, and with `stopTests` one more cast along each segment.
void rawLine(const MirrorHall& hall, bool stopTests, int& casts) {
    const game::ReflectRays& line = *hall.line;
    engine::LayerMask reflect = line.reflectLayer, enemies = line.checkEnemyLayer;
    engine::LayerMask stops{line.stopLayer.bits & ~reflect.bits};
    auto distance = static_cast<float>(line.defaultRayDistance);
    engine::Vec2 from = hall.pivot, r{1, 0};
    auto hit = hall.raw->raycast(from, r, distance, reflect, true);
    ++casts;
    for (int bounce = 0; bounce <= line.maxReflections && hit; ++bounce) {
        engine::Vec2 at{hit->point.x, hit->point.y};
        if (stopTests) {
            benchmark::DoNotOptimize(hall.raw->raycast(from, (at - from).normalized(), (at - from).length(),
                                                       stops, false));
            ++casts;
        }
        r = engine::reflect(r, {hit->normal.x, hit->normal.y});
        engine::Vec2 o = at + r * game::ReflectRays::kBounceOffset;
        hit = hall.raw->raycast(o, r, distance, reflect, true);
        benchmark::DoNotOptimize(hall.raw->raycast(o, r, distance, enemies, true));
        casts += 2;
        from = at;
    }
}

/// The raw line with `state.range(0)` casts: 203 is the line without stop tests, 304 the line with them.
void BM_SameCastsRawBox2D(benchmark::State& state) {
    MirrorHall hall;
    const bool stopTests = state.range(0) == 304;
    const std::string section = "raw" + std::to_string(state.range(0));
    int casts = 0;
    for (auto _ : state) {
        casts = 0;
        bench::Section s(section.c_str());
        rawLine(hall, stopTests, casts);
    }
    if (casts != state.range(0))
        state.SkipWithError(("the raw line made " + std::to_string(casts) + " casts, not " +
                             std::to_string(state.range(0))).c_str());
    state.counters["casts"] = casts;
    state.counters["collected"] = static_cast<double>(bench::collectedTimes());
}
BENCHMARK(BM_SameCastsRawBox2D)->Arg(203)->Arg(304)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
