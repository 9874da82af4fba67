// An abandoned skip costs nothing. On the real game, headless, the player loses level 1, asks for the skip
// video, retries and starts again before it ends, and the built-in player plays the retried run to a win.
// The video's reward arrives in the middle of that run and is dropped: the run is paid for its own kills,
// the stored level moves on once, and no skip is logged.
//
// The video card is left out on purpose: with it the player could not leave the lose panel while the video
// plays, and this is the rule that must hold without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "app/RunReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"
#include "game/flow/GameController.h"
#include "game/progress/GameConstant.h"
#include "game/tools/ToolEngine.h"

using game::GameConstant;
using game::GameController;
using Screen = game::GameController::CURRENT_SCENE;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Ten minutes of play: far more than any outcome of level 1 takes.
constexpr int kFrameLimit = 60 * 60 * 10;

class SkipVideo : public ::testing::Test {
  protected:
    SkipVideo() {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Prefs::use(&store);
        engine::Services::use(&analytics);
        engine::Services::use(&ads);
        world = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 11, nullptr});
        report = &world->addSystem<app::RunReport>(std::nullopt, false);
        input = &world->addSystem<engine::Input>();
        ui = &world->addSystem<engine::UISystem>();
        world->addSystem<engine::ServicesSystem>();
    }
    ~SkipVideo() override {
        world.reset();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Services::use(static_cast<engine::Analytics*>(nullptr));
        engine::Prefs::use(nullptr);
        engine::Log::setStderrLevel(engine::LogLevel::Info);
    }

    GameController& controller() const {
        return *world->findWithTag("GameController")->get<GameController>();
    }
    void frame() { world->step(kFrame); }
    /// Frames until `done`; false when the frame limit comes first.
    template <class Done>
    bool until(Done done) {
        for (int i = 0; i < kFrameLimit && !done(); ++i) frame();
        return done();
    }
    /// Presses and lets go of the active button under `root` bound to `operation`, as a finger does.
    void tap(const engine::Entity& root, std::string_view operation) {
        for (const auto& item : ui->layout(1280, 720)) {
            const auto* button = item.entity->get<engine::Button>();
            if (!button || !button->isActiveAndEnabled() || !item.widget) continue;
            bool bound = std::any_of(button->onClick.begin(), button->onClick.end(),
                                     [&](const engine::UIBinding& b) { return b.operation == operation; });
            bool under = false;
            for (const engine::Entity* e = item.entity; e && !under; e = e->parent()) under = e == &root;
            if (!bound || !under) continue;
            float r[4];
            item.widget->localRect(r);
            engine::Vec2 centre = item.toScreen.apply({r[0] + r[2] / 2, r[1] + r[3] / 2});
            ASSERT_EQ(ui->hitTest(centre), item.entity) << operation << " is covered";
            input->injectPress(centre);
            frame();
            input->injectRelease(centre);
            frame();
            return;
        }
        ADD_FAILURE() << "no button for " << operation << " under " << root.name();
    }

    engine::PreferenceStore store;
    engine::Analytics analytics;
    // The game's own videos.
    engine::AdSdk ads{engine::AdSdk::loadSettings(std::string(SLOWSHOT_CONTENT_DIR) + "/ads.json").settings};
    std::unique_ptr<engine::Engine> world;
    app::RunReport* report = nullptr;
    engine::Input* input = nullptr;
    engine::UISystem* ui = nullptr;
};

}  // namespace

TEST_F(SkipVideo, ARetryBeforeTheSkipVideoEndsIsPlayedToItsEndAndPaidAndNoSkipLands) {
    ASSERT_GT(ads.settings().videoSeconds, 5.0f) << "the game's videos are long enough to leave one";
    GameConstant::setCurrentLevel(1);
    ASSERT_TRUE(world->loadSceneNow(std::string(GameController::kMainSceneName)));
    frame();

    // Level 1 without a shot fired: the player is shot.
    GameController& first = controller();
    tap(*first.menuUI, "startGame");
    ASSERT_TRUE(until([&] { return first.currentScene() == Screen::LOSE; })) << "level 1 never ended";
    for (int i = 0; i < 30; ++i) frame();  // the panel pops in

    // SKIP, then RETRY and START while the video plays.
    tap(*first.dialogLoseGame, "skipLevel");
    ASSERT_TRUE(ads.isShowing());
    engine::LogCapture log;
    tap(*first.dialogLoseGame, "restart");
    GameController& retried = controller();
    ASSERT_NE(&retried, &first);
    tap(*retried.menuUI, "startGame");
    ASSERT_TRUE(ads.isShowing()) << "the retried run starts before the video ends";
    const double startedAt = world->time().unscaledTime;

    // The built-in player plays the retried run from here.
    world->addSystem<app::Autoplayer>();
    ASSERT_TRUE(until([&] { return retried.hasOutcome(); })) << "the retried run never ended";
    EXPECT_EQ(&controller(), &retried) << "the scene was reloaded in the middle of the run";
    EXPECT_GT(world->time().unscaledTime - startedAt, ads.settings().videoSeconds)
        << "the video ended during the run";
    EXPECT_FALSE(ads.isShowing());
    EXPECT_TRUE(log.contains("SKIPLEVEL reward asked for on the lose screen is dropped"));

    ASSERT_EQ(report->attempts().size(), 2u);
    const app::Attempt& run = report->attempts()[1];
    EXPECT_EQ(run.level, 1);
    ASSERT_TRUE(run.won) << "the built-in player lost the retried run";
    EXPECT_GT(run.kills, 0);
    EXPECT_EQ(GameConstant::getTotalMoney(), run.kills * GameController::kPayPerKill);
    EXPECT_EQ(GameConstant::getCurrentLevel(), 2);
    std::vector<std::string> outcomes;
    for (const auto& e : analytics.events()) outcomes.push_back(e.name);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"LoseLevel1", "WinLevel1"}));
}
