// The cost of one progress write as the game makes it: a GameConstant setter with its durable flush,
// on a real file in a temp folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/prefs/Prefs.h"
#include "game/flow/GameConstant.h"

namespace {

void BM_SetCurrentLevelWithFlush(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "slowshot-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("cannot create a temp folder");
        return;
    }
    {
        engine::PreferenceStore store(dir + "/prefs.db");
        engine::Prefs::use(&store);
        int level = 1;
        for (auto _ : state) game::GameConstant::setCurrentLevel(++level);
        engine::Prefs::use(nullptr);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

// Real time: the flush spends its time waiting for the disk, which is not CPU time.
BENCHMARK(BM_SetCurrentLevelWithFlush)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
