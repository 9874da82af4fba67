// Assembling a level including the scene load: a fresh load of "MainGame" whose controller builds the
// course, as every next level, retry and skip does. Target: at most 5 ms.
//   Warm: the templates are cached from the levels before, as in play.
//   Cold: every file read and parsed again, as for the first level of a run.
// Arguments: the stored level (1 normal, 11 boss).
#include <benchmark/benchmark.h>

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
        eng->loadSceneNow(scene);
        benchmark::DoNotOptimize(eng->findWithTag("GameController"));
    }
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
