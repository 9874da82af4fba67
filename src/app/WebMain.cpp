#include "app/WebMain.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Autoplayer.h"
#include "app/RunReport.h"
#include "app/WindowedRun.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/FrameClock.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"
#include "game/flow/GameController.h"
#include "game/progress/GameConstant.h"
#include "game/tools/ToolEngine.h"

namespace app {

using engine::Log;

namespace {

// The page preloads the content here and writes the clips it synthesizes at the first start under the
// second root (see web/site/index.html).
constexpr const char* kContentRoot = "/content";
constexpr const char* kClipRoot = "/cache/clips";

double nowSeconds() { return emscripten_get_now() / 1000.0; }

/// The game of one page. It lives as long as the page: a browser never returns from its frame loop, so
/// nothing here is torn down.
class BrowserGame {
  public:
    explicit BrowserGame(Options options) : options_(std::move(options)) {}

    bool start() {
        if (!openDataFolder()) return false;
        if (options_.level) game::GameConstant::setCurrentLevel(*options_.level);
        engine_ = std::make_unique<engine::Engine>(
            options_.seed.value_or(static_cast<unsigned long long>(emscripten_get_now())));
        game::setUpGameEngine(*engine_, {kContentRoot, kClipRoot}, engine::AudioOutput::Device);
        auto settings = engine::AdSdk::loadSettings(std::string(kContentRoot) + "/ads.json");
        if (!settings.error.empty()) Log::error(settings.error);
        ads_ = std::make_unique<engine::AdSdk>(settings.settings);
        engine::Services::use(ads_.get());
        engine_->addSystem<engine::ServicesSystem>();
        report_ = &engine_->addSystem<RunReport>(options_.levels, false);
        if (options_.autoplay)
            engine_->addSystem<Autoplayer>(
                options_.humanPlayer ? AutoplayMode::HUMAN : AutoplayMode::PERFECT,
                options_.seed.value_or(static_cast<unsigned long long>(emscripten_get_now())));

        window_ = std::make_unique<WindowedRun>(*engine_);
        WindowedRunOptions o;
        o.contentDir = kContentRoot;
        // A size the page's CSS never gives the canvas: SDL then takes the canvas's size from the CSS at once
        // and follows it on every resize and rotation.
        o.width = 1;
        o.height = 1;
        if (!window_->open(o)) return false;
        if (!engine_->loadSceneNow("MainGame")) {
            Log::error("the scene MainGame could not be loaded");
            return false;
        }
        engine_->setSceneLoadSlice(engine::kSceneLoadSlice);
        emscripten_set_visibilitychange_callback(this, false, &BrowserGame::onVisibility);
        clock_.start(nowSeconds());
        emscripten_set_main_loop_arg(&BrowserGame::onFrame, this, 0, false);
        return true;
    }

  private:
    bool openDataFolder() {
        std::error_code ec;
        std::filesystem::create_directories(options_.dataDir, ec);
        if (!std::filesystem::is_directory(options_.dataDir)) {
            Log::error("cannot use data folder '" + options_.dataDir + "': " + ec.message());
            return false;
        }
        Log::setFile(options_.dataDir + "/slowshot.log");
        prefs_ = std::make_unique<engine::PreferenceStore>(options_.dataDir + "/prefs.db");
        // SQLite's syncs reach only the page's memory: every committed flush goes on to IndexedDB.
        prefs_->setCommitHook([] { EM_ASM(Module.slowshotPersist()); });
        engine::Prefs::use(prefs_.get());
        analytics_ = std::make_unique<engine::Analytics>(options_.dataDir + "/analytics.jsonl");
        engine::Services::use(analytics_.get());
        journalMode_ = prefs_->journalMode();
        return true;
    }

    static void onFrame(void* self) { static_cast<BrowserGame*>(self)->frame(); }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        static_cast<BrowserGame*>(self)->setHidden(e->hidden);
        return EM_TRUE;
    }

    void frame() {
        if (hidden_) return;
        if (!window_->frame(clock_.tick(nowSeconds()))) {
            engine::Prefs::flush();
            emscripten_cancel_main_loop();
        }
        // Half a scene is nothing a player sees: the status waits for the load's end.
        if (!engine_->sceneLoading()) publishStatus();
    }

    /// A hidden page is an app in the background: the level pauses (as with the pause button), the save
    /// is flushed, and no frame runs until the page shows again.
    void setHidden(bool hidden) {
        if (hidden == hidden_) return;
        hidden_ = hidden;
        if (hidden) {
            clock_.pause();
            engine_->setApplicationPaused(true);
            engine::Prefs::flush();
            emscripten_pause_main_loop();
        } else {
            engine_->setApplicationPaused(false);
            clock_.resume(nowSeconds());
            emscripten_resume_main_loop();
        }
        publishStatus();
    }

    /// Centre, in the UI's screen coordinates, of the enabled button inside `panel` bound to `operation`.
    nlohmann::json buttonCentre(const engine::Entity* panel, std::string_view operation) const {
        auto* ui = engine_->findSystem<engine::UISystem>();
        if (!ui || !panel || !panel->activeInHierarchy()) return nullptr;
        int w = 0, h = 0;
        ui->screenSize(w, h);
        for (const engine::UISystem::Item& item : ui->layout(w, h)) {
            const engine::Button* button = item.entity->get<engine::Button>();
            if (!button || !button->isActiveAndEnabled() || !item.widget) continue;
            bool bound = std::any_of(button->onClick.begin(), button->onClick.end(),
                                     [&](const engine::UIBinding& b) { return b.operation == operation; });
            bool inside = false;
            for (const engine::Entity* e = item.entity; e && !inside; e = e->parent()) inside = e == panel;
            if (!bound || !inside) continue;
            float r[4];
            item.widget->localRect(r);
            engine::Vec2 c = item.toScreen.apply({r[0] + r[2] * 0.5f, r[1] + r[3] * 0.5f});
            return {c.x, c.y};
        }
        return nullptr;
    }

    /// What the page (and its tests) may read of the game, handed to `Module.onStatus`: what a player sees
    /// on the screen, never more.
    void publishStatus() {
        if (!controller_) {
            controller_ = engine::Ref<game::GameController>(game::GameController::of(*engine_));
            engine::Entity* lazer = engine_->findWithTag("Lazer");
            line_ = engine::Ref<engine::PolylineRenderer>(lazer ? lazer->get<engine::PolylineRenderer>()
                                                                : nullptr);
        }
        const game::GameController* gc = controller_.get();
        auto shown = [](const engine::Ref<engine::Entity>& e) { return e && e->activeInHierarchy(); };
        nlohmann::json s;
        s["frame"] = engine_->time().frameCount;
        s["hidden"] = hidden_;
        s["level"] = game::GameConstant::getCurrentLevel();
        s["money"] = game::GameConstant::getTotalMoney();
        s["journalMode"] = journalMode_;
        s["attempts"] = report_->attempts().size();
        s["wins"] = report_->wins();
        if (gc) {
            s["menu"] = shown(gc->menuUI);
            s["playing"] = shown(gc->gameplayUI);
            s["win"] = shown(gc->dialogWinGame);
            s["lose"] = shown(gc->dialogLoseGame);
            s["bullets"] = gc->bulletLeft;
            s["start"] = buttonCentre(gc->menuUI.get(), "startGame");
        }
        const engine::PolylineRenderer* line = line_.get();
        s["aiming"] = line && line->isActiveAndEnabled() && line->points.size() >= 2;
        int w = 0, h = 0;
        if (auto* ui = engine_->findSystem<engine::UISystem>()) ui->screenSize(w, h);
        s["screen"] = {w, h};
        std::string text = s.dump();
        EM_ASM({ Module.onStatus(JSON.parse(UTF8ToString($0))); }, text.c_str());
    }

    Options options_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    std::unique_ptr<engine::Analytics> analytics_;
    std::unique_ptr<engine::AdSdk> ads_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<WindowedRun> window_;
    RunReport* report_ = nullptr;
    engine::FrameClock clock_;
    engine::Ref<game::GameController> controller_;
    engine::Ref<engine::PolylineRenderer> line_;
    std::string journalMode_;
    bool hidden_ = false;
};

}  // namespace

int startInBrowser(const Options& options) {
    auto* game = new BrowserGame(options);
    if (!game->start()) return 1;
    return 0;
}

}  // namespace app
