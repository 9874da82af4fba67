// The game as `slowshot --headless --autoplay` runs it, for benchmarks that follow a real session: the
// engine set up as the application sets it up (services, the run report, the built-in player, input, the
// UI, a render system without a window), the save in memory, and the scene loaded on the home menu.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/Autoplayer.h"
#include "app/RunReport.h"
#include "app/WindowedRun.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "game/flow/GameController.h"
#include "game/progress/GameConstant.h"
#include "game/tools/ToolEngine.h"

namespace bench {

class AutoplaySession {
  public:
    /// Headless frames are 1/60 s of real time, as the application steps them.
    static constexpr double kFrame = 1.0 / 60.0;

    /// A fresh save (at `level` when given), every random choice from `seed`.
    explicit AutoplaySession(unsigned long long seed, std::optional<int> level = std::nullopt)
        : ads_(adSettings()) {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Prefs::use(&prefs_);
        if (level) game::GameConstant::setCurrentLevel(*level);
        engine::Services::use(&ads_);
        eng_ = std::make_unique<engine::Engine>(seed);
        game::setUpGameEngine(*eng_, {SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR},
                              engine::AudioOutput::Silent);
        eng_->addSystem<engine::ServicesSystem>();
        report_ = &eng_->addSystem<app::RunReport>(std::nullopt, false);
        eng_->addSystem<app::Autoplayer>();
        if (!app::WindowedRun::attachWithoutWindow(*eng_, SLOWSHOT_CONTENT_DIR) ||
            !eng_->loadSceneNow(std::string(game::GameController::kMainSceneName)))
            throw std::runtime_error("the game's scene does not load");
    }
    ~AutoplaySession() {
        eng_.reset();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Prefs::use(nullptr);
    }
    AutoplaySession(const AutoplaySession&) = delete;
    AutoplaySession& operator=(const AutoplaySession&) = delete;

    engine::Engine& engine() { return *eng_; }
    const app::RunReport& report() const { return *report_; }

    /// True while a level is being played (from its start control to its outcome panel).
    bool levelRunning() const {
        auto* c = game::GameController::of(*eng_);
        return c && c->isStartGame;
    }
    /// Steps the menus and panels between levels until a level runs.
    void skipToRunningLevel() {
        for (int guard = 0; !levelRunning(); ++guard) {
            if (guard > 100000) throw std::runtime_error("no level starts");
            eng_->step(kFrame);
        }
    }
    /// True while some ragdoll (a dead enemy, boss or player) drives its skeleton.
    bool ragdollAlive() const {
        bool alive = false;
        eng_->forEachComponent([&](engine::Component& c) {
            if (auto* r = dynamic_cast<engine::Ragdoll2D*>(&c)) alive = alive || r->isActive();
        });
        return alive;
    }

  private:
    static engine::AdSettings adSettings() {
        auto loaded = engine::AdSdk::loadSettings(std::string(SLOWSHOT_CONTENT_DIR) + "/ads.json");
        return loaded.settings;
    }

    engine::PreferenceStore prefs_;
    engine::AdSdk ads_;
    std::unique_ptr<engine::Engine> eng_;
    app::RunReport* report_ = nullptr;
};

}  // namespace bench
