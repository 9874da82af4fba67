#include "app/App.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "game/GameComponents.h"
#include "game/audio/SoundManager.h"
#include "game/flow/GameConstant.h"

namespace app {

using engine::Log;

namespace {
constexpr double kHeadlessFrame = 1.0 / 60.0;
// A headless run without a stopping rule still ends: ten minutes of game, far beyond any level.
constexpr long long kHeadlessFrameLimit = 60LL * 60 * 10;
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
    if (!std::filesystem::is_directory(dataDir_)) {
        Log::error("cannot use data folder '" + dataDir_ + "': " + ec.message());
        return false;
    }
    Log::setFile(dataDir_ + "/slowshot.log");
    prefs_ = std::make_unique<engine::PreferenceStore>(dataDir_ + "/prefs.db");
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

std::unique_ptr<engine::Engine> App::makeEngine() {
    auto engine = std::make_unique<engine::Engine>(options_.seed.value_or(static_cast<unsigned long long>(SDL_GetTicks64())));
    engine->resources().setRoots({contentDir_, SLOWSHOT_GENERATED_CONTENT_DIR});
    engine::installContentLoading(*engine);
    game::registerGameComponents();
    // Audio before any scene: its loaders must exist when the sound manager's template is read.
    engine::Audio::install(*engine, options_.headless || options_.validateContent ? engine::AudioOutput::Silent
                                                                                   : engine::AudioOutput::Device);
    game::SoundManager::UseEngine(*engine);

    auto settings = engine::AdSdk::loadSettings(contentDir_ + "/ads.json");
    if (!settings.error.empty()) Log::error(settings.error);
    ads_ = std::make_unique<engine::AdSdk>(settings.settings);
    engine::Services::use(ads_.get());
    engine->addSystem<engine::ServicesSystem>();
    return engine;
}

int App::validateContent() {
    auto engine = makeEngine();
    std::vector<engine::ContentError> problems;
    namespace fs = std::filesystem;
    auto collect = [&](const std::string& folder, bool scenes) {
        std::error_code ec;
        if (!fs::is_directory(contentDir_ + "/" + folder)) return;
        for (const auto& entry : fs::recursive_directory_iterator(contentDir_ + "/" + folder, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::string rel = fs::relative(entry.path(), contentDir_).replace_extension("").generic_string();
            if (scenes) {
                auto errors = engine::loadSceneFile(*engine, entry.path().stem().string());
                problems.insert(problems.end(), errors.begin(), errors.end());
                engine->loadSceneNow("");  // clears the scene; the empty name only logs
            } else {
                auto errors = engine::checkTemplate(*engine, rel);
                problems.insert(problems.end(), errors.begin(), errors.end());
            }
        }
    };
    collect("templates", false);
    collect("scenes", true);
    auto soundManager = engine::checkTemplate(*engine, "SoundManager/SoundManager");
    problems.insert(problems.end(), soundManager.begin(), soundManager.end());
    for (const auto& p : problems) std::printf("%s\n", p.text().c_str());
    if (problems.empty()) std::printf("content OK\n");
    return problems.empty() ? 0 : 1;
}

int App::runHeadless(engine::Engine& engine) {
    if (!engine.loadSceneNow("MainGame")) {
        Log::error("the scene MainGame could not be loaded; nothing to play");
        return 1;
    }
    for (long long frame = 0; frame < kHeadlessFrameLimit; ++frame) engine.step(kHeadlessFrame);
    return 0;
}

int App::run() {
    contentDir_ = options_.contentDir.empty() ? SLOWSHOT_DEFAULT_CONTENT_DIR : options_.contentDir;
    if (!std::filesystem::is_directory(contentDir_)) {
        Log::error("content folder '" + contentDir_ + "' does not exist");
        return 1;
    }
    if (!openDataFolder()) return 1;
    if (options_.level) game::GameConstant::setCurrentLevel(*options_.level);
    if (options_.printPrefs) return printPrefs();
    if (options_.validateContent) return validateContent();

    auto engine = makeEngine();
    return runHeadless(*engine);
}

}  // namespace app
