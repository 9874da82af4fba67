// One frame of a running level, headless: the real content's level 1 (and a boss level, whose path loops
// for ever) started and running, each frame 1/60 s of real time: input, fixed steps, the run loop, the
// camera, skeletons, audio. Nobody taps: the level runs on until it is lost and starts again. Target: at
// most 200 µs. (How a frame compares with raw Box2D doing the same steps and casts is game_raw_clone's.)
// Arguments: the stored level; the time scale in percent (100 normal, 30 slow motion).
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
        return *game::GameController::of(*eng);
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

}  // namespace

BENCHMARK_MAIN();
