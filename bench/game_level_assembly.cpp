// Assembling a level including the scene load: a fresh load of "MainGame" whose controller builds the
// course, as every next level, retry and skip does. Target: at most 5 ms.
//   Warm: the templates are cached from the levels before, as in play.
//   Cold: every file read and parsed again, as for the first level of a run.
// A frame runs between two loads (not timed), as in play. Under callgrind (bench/Collect.h) the section is
// "assembly": the loads of the timed loop alone, of which the counter "collected" says how many there were.
// Arguments: the stored level (1 normal, 11 boss).
#include <benchmark/benchmark.h>

#include "Collect.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Services.h"
#include "game/flow/GameController.h"
#include "game/progress/GameConstant.h"
#include "game/tools/ToolEngine.h"

namespace {

void assemble(benchmark::State& state, bool cold) {
    engine::Log::setStderrLevel(engine::LogLevel::Error);
    engine::PreferenceStore prefs;
    engine::Prefs::use(&prefs);
    engine::AdSdk ads(engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1});
    engine::Services::use(&ads);
    game::GameConstant::setCurrentLevel(static_cast<int>(state.range(0)));
    auto eng = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 1, nullptr});
    const std::string scene(game::GameController::kMainSceneName);
    eng->loadSceneNow(scene);
    for (auto _ : state) {
        if (cold) eng->resources().clearCache();
        {
            bench::Section s("assembly");
            eng->loadSceneNow(scene);
        }
        benchmark::DoNotOptimize(eng->findWithTag("GameController"));
        // A frame between two loads, as in play: its physics step flushes the shapes made and destroyed since
        // the last one, which Box2D keeps in a list that each destroyed shape is looked up in; without steps
        // that list would grow with every load and each load would take longer than the one before.
        state.PauseTiming();
        eng->step(1.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["collected"] = static_cast<double>(bench::collectedTimes());
    eng.reset();
    engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
    engine::Prefs::use(nullptr);
}

void BM_LevelAssembly_Warm(benchmark::State& state) { assemble(state, false); }
BENCHMARK(BM_LevelAssembly_Warm)->Arg(1)->Arg(11)->Unit(benchmark::kMillisecond);

void BM_LevelAssembly_Cold(benchmark::State& state) { assemble(state, true); }
BENCHMARK(BM_LevelAssembly_Cold)->Arg(1)->Arg(11)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
