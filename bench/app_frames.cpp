// Frame times of the game as a player gets it, each frame measured on its own rather than averaged:
//   BM_AutoplayFrameTimes     60 levels played headless by the built-in player, the save on disk as the
//                             application keeps it: p50, p99 and max of the CPU time of a frame, every
//                             frame over 1 ms with what happened in it, and the frames that spent over 1 ms
//                             off the CPU (waiting, or preempted on a busy machine). A level's scene load is
//                             spread over calls of the engine's step, as the application spreads it; each of
//                             them counts here like a frame ("slices": how many, "slice_max_ms": the longest);
//   BM_WindowedFrameIntervals the same game in a real 1280×720 window on the default renderer (under Xvfb on
//   a
//                             machine without a display: Mesa's CPU rasterizer), paced at 60 fps as the
//                             application paces it: the interval from one frame to the next (p50, p99, max,
//                             how many came late), the work of a frame, its triangles and its overdraw.
// The windowed benchmark needs DISPLAY; scripts/bench starts an Xvfb for it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "app/RunReport.h"
#include "app/WindowedRun.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/FrameClock.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "game/flow/GameController.h"
#include "game/tools/ToolEngine.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr unsigned long long kSeed = 20261223;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

/// CPU time this thread has used, in milliseconds: a frame's own work, whatever else the machine runs.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

/// A data folder of its own, removed again.
struct DataFolder {
    std::string path;
    DataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "slowshot-bench-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~DataFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

/// The game as the application builds it: services, the run report, the built-in player, the save in a
/// data folder of its own on disk, later scene loads spread over frames.
class Game {
  public:
    explicit Game(int levels) : store_(data_.path + "/prefs.db"), ads_(adSettings()) {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Prefs::use(&store_);
        engine::Services::use(&ads_);
        engine_ = std::make_unique<engine::Engine>(kSeed);
        game::setUpGameEngine(*engine_, {SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR},
                              engine::AudioOutput::Silent);
        engine_->addSystem<engine::ServicesSystem>();
        report_ = &engine_->addSystem<app::RunReport>(levels, false);
        engine_->addSystem<app::Autoplayer>();
    }
    ~Game() {
        window_.reset();
        engine_.reset();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Prefs::flush();
        engine::Prefs::use(nullptr);
    }
    /// Headless (no window) or in a window; then loads the scene. False when either fails.
    bool start(bool windowed) {
        if (windowed) {
            window_ = std::make_unique<app::WindowedRun>(*engine_);
            app::WindowedRunOptions o;
            o.contentDir = SLOWSHOT_CONTENT_DIR;
            o.width = 1280;
            o.height = 720;
            if (!window_->open(o)) return false;
        } else if (!app::WindowedRun::attachWithoutWindow(*engine_, SLOWSHOT_CONTENT_DIR)) {
            return false;
        }
        if (!engine_->loadSceneNow(std::string(game::GameController::kMainSceneName))) return false;
        engine_->setSceneLoadSlice(engine::kSceneLoadSlice);
        return true;
    }
    engine::Engine& engine() { return *engine_; }
    app::WindowedRun& window() { return *window_; }
    const app::RunReport& report() const { return *report_; }

  private:
    static engine::AdSettings adSettings() {
        return engine::AdSdk::loadSettings(std::string(SLOWSHOT_CONTENT_DIR) + "/ads.json").settings;
    }
    DataFolder data_;
    engine::PreferenceStore store_;
    engine::AdSdk ads_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<app::WindowedRun> window_;
    app::RunReport* report_ = nullptr;
};

void BM_AutoplayFrameTimes(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Game game(levels);
        if (!game.start(false)) {
            state.SkipWithError("the game does not start");
            return;
        }
        std::vector<double> times;
        int waited = 0, slices = 0;
        double sliceMax = 0;
        // Why the frames over 1 ms took long: what happened in them, with the longest of each kind.
        std::map<std::string, std::pair<int, double>> slow;
        size_t finished = 0;
        for (long long frame = 0; !game.report().done(); ++frame) {
            if (frame > 60LL * 60 * 60) {
                state.SkipWithError("the attempts never ended");
                return;
            }
            bool slice = game.engine().sceneLoading();
            Clock::time_point t = Clock::now();
            double cpu = threadCpuMs();
            game.engine().step(kFrame);
            double ms = threadCpuMs() - cpu, wall = msSince(t);
            times.push_back(ms);
            // Off the CPU for over a millisecond within the frame: waiting on something (or preempted).
            if (wall - ms > 1.0) ++waited;
            if (slice) {
                ++slices;
                sliceMax = std::max(sliceMax, ms);
            }
            bool asked = !slice && game.engine().sceneLoading();
            bool started = game.report().currentAttemptFrames() == 1;
            bool ended = game.report().attempts().size() != finished;
            finished = game.report().attempts().size();
            if (ms <= 1.0) continue;
            std::string why = slice        ? "scene load in slices (a level assembled)"
                              : asked      ? "a frame that asked for a scene load"
                              : started    ? "a level started"
                              : ended      ? "an attempt ended"
                              : frame == 0 ? "the first frame"
                                           : "play";
            auto& [count, worst] = slow[why];
            ++count;
            worst = std::max(worst, ms);
        }
        state.counters["frames"] = static_cast<double>(times.size());
        state.counters["p50_ms"] = percentile(times, 0.50);
        state.counters["p99_ms"] = percentile(times, 0.99);
        state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
        state.counters["waited"] = waited;
        state.counters["slices"] = slices;
        state.counters["slice_max_ms"] = sliceMax;
        state.counters["over_1ms"] =
            static_cast<double>(std::count_if(times.begin(), times.end(), [](double t) { return t > 1.0; }));
        std::string label;
        for (const auto& [why, c] : slow) {
            char part[160];
            std::snprintf(part, sizeof part, "%s%d: %s (longest %.1f ms)", label.empty() ? "" : "; ", c.first,
                          why.c_str(), c.second);
            label += part;
        }
        state.SetLabel(label.empty() ? "none over 1 ms" : label);
    }
}
BENCHMARK(BM_AutoplayFrameTimes)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WindowedFrameIntervals(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY (scripts/bench runs this under Xvfb)");
        return;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const int frames = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Game game(1000);
        if (!game.start(true)) {
            state.SkipWithError("no window");
            return;
        }
        auto& render = *game.engine().findSystem<engine::RenderSystem>();
        render.setMeasureOverdraw(true);
        std::vector<double> intervals, work, triangles, overdraw;
        engine::FrameClock clock;
        auto seconds = [] {
            return static_cast<double>(SDL_GetPerformanceCounter()) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
        };
        clock.start(seconds());
        double last = seconds();
        // The frame loop of the application's window (WindowedRun::run), each interval taken at the start of
        // a drawn frame, as a player sees frames arrive. The first second (the home menu's first frames) is
        // left out. A turn of the loop that only carried a scene load on draws nothing and does not wait, as
        // in the application: the interval runs on to the next drawn frame.
        for (int n = 0; n < frames + 60; ++n) {
            double begin = seconds();
            if (!game.window().frame(clock.tick(begin))) break;
            double busy = seconds() - begin;
            if (game.engine().sceneLoading()) continue;
            if (n > 60) intervals.push_back((begin - last) * 1000.0);
            last = begin;
            if (n > 60) {
                work.push_back(busy * 1000.0);
                triangles.push_back(static_cast<double>(render.lastTriangles()));
                overdraw.push_back(render.lastOverdraw());
            }
            double wait = engine::FrameClock::waitFor(busy, game.engine().targetFrameRate());
            if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
        state.counters["p50_ms"] = percentile(intervals, 0.50);
        state.counters["p99_ms"] = percentile(intervals, 0.99);
        state.counters["max_ms"] = *std::max_element(intervals.begin(), intervals.end());
        // Late: more than 5 % over the 16.7 ms of a 60 fps frame.
        state.counters["late_pct"] = 100.0 *
                                     static_cast<double>(std::count_if(intervals.begin(), intervals.end(),
                                                                       [](double t) { return t > 17.5; })) /
                                     static_cast<double>(intervals.size());
        state.counters["work_p50_ms"] = percentile(work, 0.50);
        state.counters["work_p99_ms"] = percentile(work, 0.99);
        state.counters["triangles_p50"] = percentile(triangles, 0.50);
        state.counters["overdraw_p50"] = percentile(overdraw, 0.50);
        state.counters["overdraw_max"] = *std::max_element(overdraw.begin(), overdraw.end());
        state.SetLabel(game.window().window().rendererName());
    }
}
BENCHMARK(BM_WindowedFrameIntervals)->Arg(900)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
