#include "app/App.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/Autoplayer.h"
#include "app/RunReport.h"
#include "app/StopSignal.h"
#include "app/WindowedRun.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/DataFolderLock.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "game/progress/GameConstant.h"
#include "game/screens/DebugDisplay.h"
#include "game/tools/ContentValidator.h"
#include "game/tools/LevelRenderer.h"
#include "game/tools/ToolEngine.h"

namespace app {

using engine::Log;

namespace {
constexpr double kHeadlessFrame = 1.0 / 60.0;

// Why `path` cannot serve as a folder, or empty when it can. Never throws: a name too long for the file
// system or a folder that cannot be entered is a message like any other.
std::string folderProblem(const std::string& path) {
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) return {};
    if (status.type() == std::filesystem::file_type::not_found) return "it does not exist";
    if (std::filesystem::exists(status)) return "it is a file, not a folder";
    return ec.message();
}
}  // namespace

App::App(Options options) : options_(std::move(options)) {}

App::~App() {
    engine::Prefs::flush();
    engine::Prefs::use(nullptr);
    engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
    engine::Services::use(static_cast<engine::Analytics*>(nullptr));
    Log::setFile("");
}

bool App::openDataFolder() {
    dataDir_ = options_.dataDir;
    if (dataDir_.empty()) {
        char* pref = SDL_GetPrefPath("Slowshot", "Slowshot");
        if (!pref) {
            Log::error(std::string("no per-user data folder: ") + SDL_GetError() + " (use --data-dir DIR)");
            return false;
        }
        dataDir_ = pref;
        SDL_free(pref);
        while (!dataDir_.empty() && dataDir_.back() == '/') dataDir_.pop_back();
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (std::string problem = folderProblem(dataDir_); !problem.empty()) {
        // The folder's own problem says more than the failed creation ("File exists").
        if (ec && problem == "it does not exist") problem = "cannot make it: " + ec.message();
        Log::error("cannot use data folder '" + dataDir_ + "': " + problem +
                   " (choose another with --data-dir DIR)");
        return false;
    }
    // A second copy playing on the same folder would overwrite this one's progress with its own at every
    // save. A run that only reads (printing the save, checking content, drawing a level) may share it:
    // SQLite keeps their reads consistent.
    bool onlyReads =
        !options_.level && (options_.printPrefs || options_.validateContent || options_.renderLevel);
    folderLock_ = std::make_unique<engine::DataFolderLock>();
    if (std::string error; !onlyReads && !folderLock_->acquire(dataDir_, error)) {
        Log::error(error);
        return false;
    }
    Log::setFile(dataDir_ + "/slowshot.log");
    prefs_ = std::make_unique<engine::PreferenceStore>(dataDir_ + "/prefs.db");
    // Playing on would lose every win of the run, so a save that cannot be kept stops the game as a data
    // folder that is no folder does. (A corrupt file is no reason: the store moves it aside, starts afresh.)
    if (!prefs_->isPersistent()) {
        Log::error("stopping: progress could not be saved in '" + dataDir_ +
                   "/prefs.db'; free the file, or choose another folder with --data-dir DIR");
        return false;
    }
    engine::Prefs::use(prefs_.get());
    analytics_ = std::make_unique<engine::Analytics>(dataDir_ + "/analytics.jsonl");
    engine::Services::use(analytics_.get());
    return true;
}

int App::printPrefs() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const engine::PreferenceEntry& e : engine::Prefs::store().entries())
        std::visit([&](const auto& v) { out[e.key] = v; }, e.value);
    std::printf("%s\n", out.dump(2).c_str());
    return 0;
}

std::vector<std::string> App::contentRoots() const { return {contentDir_, SLOWSHOT_GENERATED_CONTENT_DIR}; }

std::unique_ptr<engine::Engine> App::makeEngine() {
    auto engine = std::make_unique<engine::Engine>(
        options_.seed.value_or(static_cast<unsigned long long>(SDL_GetTicks64())));
    game::setUpGameEngine(*engine, contentRoots(),
                          options_.headless ? engine::AudioOutput::Silent : engine::AudioOutput::Device);

    auto settings = engine::AdSdk::loadSettings(contentDir_ + "/ads.json");
    if (!settings.error.empty()) Log::error(settings.error);
    ads_ = std::make_unique<engine::AdSdk>(settings.settings);
    engine::Services::use(ads_.get());
    engine->addSystem<engine::ServicesSystem>();
    return engine;
}

int App::validateContent() {
    auto problems = game::ContentValidator::validate(contentRoots());
    for (const auto& p : problems) std::printf("%s\n", p.text().c_str());
    if (problems.empty())
        std::printf("content OK\n");
    else
        std::fprintf(stderr, "%zu problem(s) in the content\n", problems.size());
    return problems.empty() ? 0 : 1;
}

int App::renderLevel() {
    if (!game::LevelRenderer::render(contentRoots(), *options_.renderLevel, options_.outFile,
                                     options_.seed.value_or(1)))
        return 1;
    std::printf("%s\n", options_.outFile.c_str());
    return 0;
}

int App::play() {
    auto engine = makeEngine();
    bool windowed = !options_.headless || !options_.screenshotFile.empty();
    RunReport* report = nullptr;
    if (options_.autoplay || options_.levels || !options_.reportFile.empty())
        report = &engine->addSystem<RunReport>(options_.levels, true);
    if (options_.autoplay)
        engine->addSystem<Autoplayer>(
            options_.humanPlayer ? AutoplayMode::HUMAN : AutoplayMode::PERFECT,
            options_.seed.value_or(static_cast<unsigned long long>(SDL_GetTicks64())));
    // Before the window opens: SDL then leaves the signals to us rather than turning them into a quit.
    catchStopSignals();
    // Declared after the engine: the window's renderer goes before the engine does.
    WindowedRun window(*engine);
    if (windowed) {
        WindowedRunOptions o;
        o.contentDir = contentDir_;
        o.headless = options_.headless;
        o.fitDisplay = true;
        o.screenshotPath = options_.screenshotFile;
        o.screenshotFrame = options_.atFrame - 1;  // the command line counts frames from 1
        o.stopWhen = [report] { return stopSignal() != 0 || (report && report->done()); };
        if (!window.open(o)) return 1;
    } else if (!WindowedRun::attachWithoutWindow(*engine, contentDir_)) {
        return 1;
    }
    if (options_.debugOverlay) game::DebugDisplay::install(*engine);
    if (!engine->loadSceneNow("MainGame")) {
        Log::error("the scene MainGame could not be loaded; run --validate-content for the problems");
        return 1;
    }
    // Every later load (next level, retry, home) is spread over frames, so that none of them stalls.
    engine->setSceneLoadSlice(engine::kSceneLoadSlice);
    // Without a window, `checkOptions` made sure of the built-in player and so of the report.
    int code = windowed ? window.run() : runHeadless(*engine, *report);
    if (int signal = stopSignal()) {
        std::string attempts =
            report ? " after " + std::to_string(report->attempts().size()) + " attempt(s)" : "";
        Log::warning(std::string("stopped by ") + stopSignalName(signal) + attempts + "; progress saved");
        code = stoppedExitCode(signal);
    } else if (code == 0 && !options_.screenshotFile.empty()) {
        std::printf("%s\n", options_.screenshotFile.c_str());
    }
    if (report && !options_.reportFile.empty() && !report->write(options_.reportFile)) code = 1;
    return code;
}

int App::runHeadless(engine::Engine& engine, const RunReport& report) {
    // A call of `step` that carries a scene load on is no frame of the game (Engine::setSceneLoadSlice).
    if (!options_.levels) {
        for (long long frame = 0; frame < kHeadlessFrameLimit && !stopSignal();) {
            engine.step(kHeadlessFrame);
            if (!engine.sceneLoading()) ++frame;
        }
        return 0;
    }
    size_t finished = 0;
    long long sinceChange = 0;
    while (!report.done() && !stopSignal()) {
        engine.step(kHeadlessFrame);
        if (engine.sceneLoading()) continue;
        bool started = report.currentAttemptFrames() == 1;
        if (started || report.attempts().size() != finished) sinceChange = 0;
        finished = report.attempts().size();
        if (++sinceChange > kHeadlessFrameLimit) {
            Log::error("no level attempt started or ended in " + std::to_string(kHeadlessFrameLimit) +
                       " frames after attempt " + std::to_string(finished) + " of " +
                       std::to_string(*options_.levels) + "; stopping");
            return 1;
        }
    }
    return 0;
}

int App::run() {
    if (std::string problem = checkOptions(options_); !problem.empty()) {
        Log::error(problem);
        return 2;
    }
    contentDir_ = options_.contentDir.empty() ? SLOWSHOT_DEFAULT_CONTENT_DIR : options_.contentDir;
    while (contentDir_.size() > 1 && contentDir_.back() == '/') contentDir_.pop_back();
    if (std::string problem = folderProblem(contentDir_); !problem.empty()) {
        Log::error("cannot use content folder '" + contentDir_ + "': " + problem);
        return 1;
    }
    if (!openDataFolder()) return 1;
    if (options_.level) game::GameConstant::setCurrentLevel(*options_.level);
    if (options_.printPrefs) return printPrefs();
    if (options_.validateContent) return validateContent();
    if (options_.renderLevel) return renderLevel();
    return play();
}

}  // namespace app
