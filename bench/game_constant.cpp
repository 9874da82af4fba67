// The cost of the game's progress writes as the frame pays it, on a real file in a temp folder: a win's
// level and pay committed together, and a save while another program holds the file locked. Real time,
// with the longest single call as a counter: a flush that waits shows as a long frame, not in the mean.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/prefs/Prefs.h"
#include "game/progress/GameConstant.h"

namespace {

using Clock = std::chrono::steady_clock;

class TempFolder {
  public:
    TempFolder() : path_((std::filesystem::temp_directory_path() / "slowshot-bench-XXXXXX").string()) {
        if (!mkdtemp(path_.data())) path_.clear();
    }
    ~TempFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_WinCommit(benchmark::State& state) {
    TempFolder dir;
    if (dir.path().empty()) return state.SkipWithError("cannot create a temp folder");
    double longest = 0;
    {
        engine::PreferenceStore store(dir.path() + "/prefs.db");
        engine::Prefs::use(&store);
        int level = 1;
        for (auto _ : state) {
            Clock::time_point start = Clock::now();
            {
                game::GameConstant::Batch win;
                game::GameConstant::setCurrentLevel(++level);
                game::GameConstant::addMoney(70);
            }
            longest = std::max(longest, microsecondsSince(start));
        }
        engine::Prefs::use(nullptr);
    }
    state.counters["longest_us"] = longest;
}

// Another program holds the write lock for the whole run: the save stays pending (retried on the store's
// thread), and the frame goes on at once.
void BM_SaveWhileLocked(benchmark::State& state) {
    TempFolder dir;
    if (dir.path().empty()) return state.SkipWithError("cannot create a temp folder");
    std::string path = dir.path() + "/prefs.db";
    double longest = 0;
    {
        engine::PreferenceStore store(path);
        engine::Prefs::use(&store);
        game::GameConstant::setCurrentLevel(1);
        sqlite3* other = nullptr;
        sqlite3_open(path.c_str(), &other);
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        int level = 1;
        for (auto _ : state) {
            Clock::time_point start = Clock::now();
            game::GameConstant::setCurrentLevel(++level);
            longest = std::max(longest, microsecondsSince(start));
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        engine::Prefs::use(nullptr);
    }
    state.counters["longest_us"] = longest;
}

}  // namespace

BENCHMARK(BM_WinCommit)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWhileLocked)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
