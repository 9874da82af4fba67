// The screens around a run, on the real scene and through the player's own presses: the win panel filled by
// the win itself, the pause (button and background), the ammunition strip's two places at several aspect
// ratios, and the gacha's character slot once it pays cash.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/ui/Label.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/screens/PanelGacha.h"
#include "game/screens/UIScaleAnimation.h"
#include "game/tools/ToolEngine.h"

using game::GameConstant;
using game::GameController;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Far longer than level 1 takes to reach its first shooting stretch (about 4 s of play).
constexpr int kFramesToFirstStretch = 60 * 30;

class RunScreens : public ::testing::Test {
  protected:
    RunScreens() {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Prefs::use(&store);
        engine::Services::use(&analytics);
        engine::Services::use(&ads);
    }
    ~RunScreens() override {
        world.reset();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Services::use(static_cast<engine::Analytics*>(nullptr));
        engine::Prefs::use(nullptr);
        engine::Log::setStderrLevel(engine::LogLevel::Info);
    }

    /// The real scene at the stored level, resting on the home menu of a `width` × `height` screen.
    GameController& home(int w = 1280, int h = 720) {
        world = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 5, nullptr});
        input = &world->addSystem<engine::Input>();
        input->setWindowMetrics(w, h, w, h);
        ui = &world->addSystem<engine::UISystem>();
        ui->setScreenSize(w, h);
        width = w;
        height = h;
        EXPECT_TRUE(world->loadSceneNow(std::string(GameController::kMainSceneName)));
        frames(2);
        return controller();
    }
    GameController& controller() const {
        return *world->findWithTag("GameController")->get<GameController>();
    }
    game::PlayerController& player() const { return *controller().playerController; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ads.advance(static_cast<float>(kFrame));
            ads.deliverEvents();
            world->step(kFrame);
        }
    }
    /// Presses and releases at a screen pixel, as a finger does.
    void tapAt(engine::Vec2 pixel) {
        input->injectPress(pixel);
        frames(1);
        input->injectRelease(pixel);
        frames(1);
    }
    /// The screen rectangle of `e`'s widget as laid out now: x0, y0, x1, y1 in pixels.
    std::array<float, 4> screenRect(const engine::Entity& e) const {
        for (const auto& item : ui->layout(width, height)) {
            if (item.entity != &e || !item.widget) continue;
            float r[4];
            item.widget->localRect(r);
            engine::Vec2 a = item.toScreen.apply({r[0], r[1]});
            engine::Vec2 b = item.toScreen.apply({r[0] + r[2], r[1] + r[3]});
            return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        }
        ADD_FAILURE() << e.name() << " is not laid out";
        return {0, 0, 0, 0};
    }
    /// Taps the middle of `e` on screen.
    void tap(const engine::Entity& e) {
        auto r = screenRect(e);
        tapAt({(r[0] + r[2]) / 2, (r[1] + r[3]) / 2});
    }
    /// The control named `name` under `root`.
    engine::Entity& control(const engine::Entity& root, std::string_view name) const {
        engine::Entity* found = nullptr;
        auto visit = [&](auto& self, const engine::Entity& e) -> void {
            for (engine::Entity* c : e.children()) {
                if (c->name() == name) found = c;
                if (!found) self(self, *c);
            }
        };
        visit(visit, root);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    /// Starts the run with START and plays on to the first shooting stretch.
    GameController& toFirstStretch() {
        GameController& gc = controller();
        tap(control(*gc.menuUI, "Start"));
        for (int i = 0; i < kFramesToFirstStretch && !player().startAiming; ++i) frames(1);
        EXPECT_TRUE(player().startAiming);
        return gc;
    }
    bool shown(const engine::Ref<game::UIScaleAnimation>& dialog) const {
        return dialog && dialog->entity().activeInHierarchy();
    }

    engine::PreferenceStore store;
    engine::Analytics analytics;
    engine::AdSdk ads{engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1}};
    std::unique_ptr<engine::Engine> world;
    engine::Input* input = nullptr;
    engine::UISystem* ui = nullptr;
    int width = 1280, height = 720;
};

std::string text(const engine::Entity& e) { return e.get<engine::Label>()->text; }

}  // namespace

TEST_F(RunScreens, TheWinPanelCountsTheRunsOwnKillsAndPay) {
    GameConstant::setCurrentLevel(5);
    GameController& gc = home();
    tap(control(*gc.menuUI, "Start"));
    gc.killedEnemy = 3;
    gc.winGame();
    engine::Entity& panel = *gc.dialogWinGame;
    frames(30);  // half of the one-second count-up
    EXPECT_EQ(text(control(panel, "KillsValue")), "x 3");
    std::string midway = text(control(panel, "MoneyValue"));
    EXPECT_NE(midway, "+ 0");
    EXPECT_NE(midway, "+ 30");
    frames(40);
    EXPECT_EQ(text(control(panel, "MoneyValue")), "+ 30");
    EXPECT_EQ(text(control(panel, "NextLevel")), "Level 6");
}

TEST_F(RunScreens, PauseStopsTheStretchAndResumeRestoresItsSlowMotion) {
    home();
    GameController& gc = toFirstStretch();
    const float slowScale = world->time().timeScale, slowStep = world->time().fixedDeltaTime;
    ASSERT_LT(slowScale, 1.0f);
    const int bullets = gc.bulletLeft;

    tap(*gc.btPause);
    ASSERT_TRUE(gc.isPaused());
    const engine::Vec3 playerAt = player().entity().position();
    EXPECT_EQ(world->time().timeScale, 0.0f);
    frames(20);
    EXPECT_TRUE(shown(gc.panelPause));
    // Ten seconds of taps beside the dialog, where a shot would be fired: nothing fires, nobody shoots.
    for (int i = 0; i < 300; ++i)
        tapAt({static_cast<float>(i % 2 ? 120 + (i * 37) % 200 : 960 + (i * 37) % 200),
               static_cast<float>(200 + (i % 5) * 80)});
    EXPECT_EQ(gc.bulletLeft, bullets);
    EXPECT_FALSE(gc.hasOutcome());
    EXPECT_EQ(player().entity().position(), playerAt);
    EXPECT_TRUE(gc.isPaused()) << "a tap outside the dialog resumed the run";

    tap(control(gc.panelPause->entity(), "Resume"));
    EXPECT_FALSE(gc.isPaused());
    EXPECT_FLOAT_EQ(world->time().timeScale, slowScale);
    EXPECT_FLOAT_EQ(world->time().fixedDeltaTime, slowStep);
    frames(30);
    EXPECT_FALSE(shown(gc.panelPause));
}

TEST_F(RunScreens, SettingsOpenOverThePauseAndHomeLeavesForTheMenuAtNormalTime) {
    home();
    GameController& gc = toFirstStretch();
    tap(*gc.btPause);
    frames(20);
    tap(control(gc.panelPause->entity(), "Settings"));
    frames(20);
    EXPECT_TRUE(shown(gc.panelSetting));
    EXPECT_TRUE(gc.isPaused());
    tap(control(gc.panelSetting->entity(), "Close"));
    frames(30);
    EXPECT_FALSE(shown(gc.panelSetting));
    EXPECT_TRUE(gc.isPaused());

    // The old controller goes with its scene; a new one may well get the same address.
    engine::Ref<GameController> before(&gc);
    tap(control(gc.panelPause->entity(), "Home"));
    GameController& fresh = controller();
    EXPECT_FALSE(before) << "the scene was loaded again";
    EXPECT_EQ(fresh.currentScene(), GameController::CURRENT_SCENE::HOME);
    EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
    EXPECT_FLOAT_EQ(world->time().fixedDeltaTime, 0.02f);
    EXPECT_EQ(GameConstant::getCurrentLevel(), 1);
}

TEST_F(RunScreens, GoingToTheBackgroundPausesARunThatStaysPausedOnReturn) {
    GameController& menu = home();
    world->setApplicationPaused(true);
    world->setApplicationPaused(false);
    EXPECT_FALSE(menu.isPaused()) << "the home menu has no run to pause";

    GameController& gc = toFirstStretch();
    const float slowScale = world->time().timeScale;
    world->setApplicationPaused(true);
    world->setApplicationPaused(false);
    frames(20);
    EXPECT_TRUE(gc.isPaused());
    EXPECT_TRUE(shown(gc.panelPause));
    tap(control(gc.panelPause->entity(), "Resume"));
    EXPECT_FLOAT_EQ(world->time().timeScale, slowScale);

    gc.winGame();
    tap(*gc.btPause);
    EXPECT_FALSE(gc.isPaused()) << "a decided attempt has nothing to pause";
}

TEST_F(RunScreens, TheAmmunitionStripHidesOffScreenAndRestsBesideThePauseButton) {
    const std::pair<int, int> screens[] = {{1280, 720}, {1024, 768}, {2400, 1080}, {2532, 1170}, {960, 720}};
    for (auto [w, h] : screens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        home(w, h);
        GameController& gc = controller();
        tap(control(*gc.menuUI, "Start"));
        frames(40);
        ASSERT_FALSE(gc.bulletUIList.empty());
        for (const auto& icon : gc.bulletUIList) EXPECT_LE(screenRect(*icon)[2], 0.0f) << "icon on screen";

        for (int i = 0; i < kFramesToFirstStretch && !player().startAiming; ++i) frames(1);
        ASSERT_TRUE(player().startAiming);
        frames(40);  // the slide takes half a second of real time
        auto button = screenRect(*gc.btPause);
        auto first = screenRect(*gc.bulletUIList.front());
        auto last = screenRect(*gc.bulletUIList.back());
        EXPECT_GT(first[0], button[2]) << "the strip overlaps the pause button";
        EXPECT_LT(first[0] - button[2], 0.1f * static_cast<float>(w)) << "the strip is not beside the button";
        EXPECT_LT(last[2], static_cast<float>(w));
        EXPECT_GE(first[1], 0.0f);
        EXPECT_LT(first[1], button[3]);
        EXPECT_GT(first[3], button[1]);
    }
}

TEST_F(RunScreens, TheCharacterSlotsCaptionFollowsItsPrize) {
    GameController& gc = home();
    auto& gacha = *gc.panelGacha->get<game::PanelGacha>();
    engine::Entity& caption =
        control(*gacha.slotList.at(game::PanelGacha::kCharacterSlot - 1), "Amount");
    gacha.updateUI();
    EXPECT_EQ(text(caption), "HERO");

    for (size_t id = 1; id < gacha.charSkeletonAssetList.size(); ++id)
        GameConstant::purchaseCharacter(static_cast<int>(id));
    gacha.updateUI();
    EXPECT_EQ(text(caption), "+ " + std::to_string(game::PanelGacha::kCashPrize));
}
