// One frame of the engine loop over 2,000 entities with three components each that do nothing in their
// per-frame hooks. Target: at most 50 µs per frame.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

struct Idle : Component {
    void update() override {}
};
struct IdleLate : Component {
    void lateUpdate() override {}
};
struct IdleFixed : Component {
    void fixedUpdate() override {}
};

void BM_EngineFrame(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 2000; ++i) {
        Entity* e = engine.createEntity("e");
        e->add<Idle>();
        e->add<IdleLate>();
        e->add<IdleFixed>();
    }
    engine.step(1 / 60.0);
    for (auto _ : state) engine.step(1 / 60.0);
    state.counters["entities"] = static_cast<double>(engine.entityCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
