// The screens around a run, on the real scene and through the player's own presses: the win panel filled by
// the win itself, the pause (button and background), the ammunition strip's two places at several aspect
// ratios with the boss's bar clear of it, and the gacha's character slot once it pays cash.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "engine/ui/Label.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/screens/PanelGacha.h"
#include "game/screens/UIScaleAnimation.h"
#include "support/game/SceneFixture.h"

using game::GameConstant;
using game::GameController;

namespace {

// Far longer than level 1 takes to reach its first shooting stretch (about 4 s of play).
constexpr int kFramesToFirstStretch = 60 * 30;

support::SceneDef instantVideos() {
    support::SceneDef def;
    def.seed = 5;
    def.ads = engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1};
    return def;
}

class RunScreens : public ::testing::Test, protected support::SceneFixture {
  protected:
    RunScreens() : SceneFixture(instantVideos()) {}

    /// The real scene at the stored level, resting on the home menu of a `w` × `h` screen.
    GameController& home(int w = 1280, int h = 720) { return start(w, h); }
    /// Starts the run with START and plays on to the first shooting stretch.
    GameController& toFirstStretch() {
        GameController& gc = controller();
        tap(control(*gc.menuUI, "Start"));
        EXPECT_TRUE(stepUntil([&] { return player().startAiming; }, kFramesToFirstStretch));
        return gc;
    }
    bool shown(const engine::Ref<game::UIScaleAnimation>& dialog) const {
        return dialog && dialog->entity().activeInHierarchy();
    }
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
    stepFrames(30);  // half of the one-second count-up
    EXPECT_EQ(text(control(panel, "KillsValue")), "x 3");
    std::string midway = text(control(panel, "MoneyValue"));
    EXPECT_NE(midway, "+ 0");
    EXPECT_NE(midway, "+ 30");
    stepFrames(40);
    EXPECT_EQ(text(control(panel, "MoneyValue")), "+ 30");
    EXPECT_EQ(text(control(panel, "NextLevel")), "Level 6");
}

TEST_F(RunScreens, PauseStopsTheStretchAndResumeRestoresItsSlowMotion) {
    home();
    GameController& gc = toFirstStretch();
    const float slowScale = world().time().timeScale, slowStep = world().time().fixedDeltaTime;
    ASSERT_LT(slowScale, 1.0f);
    const int bullets = gc.bulletLeft;

    tap(*gc.btPause);
    ASSERT_TRUE(gc.isPaused());
    const engine::Vec3 playerAt = player().entity().position();
    EXPECT_EQ(world().time().timeScale, 0.0f);
    stepFrames(20);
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
    EXPECT_FLOAT_EQ(world().time().timeScale, slowScale);
    EXPECT_FLOAT_EQ(world().time().fixedDeltaTime, slowStep);
    stepFrames(30);
    EXPECT_FALSE(shown(gc.panelPause));
}

TEST_F(RunScreens, SettingsOpenOverThePauseAndHomeLeavesForTheMenuAtNormalTime) {
    home();
    GameController& gc = toFirstStretch();
    tap(*gc.btPause);
    stepFrames(20);
    tap(control(gc.panelPause->entity(), "Settings"));
    stepFrames(20);
    EXPECT_TRUE(shown(gc.panelSetting));
    EXPECT_TRUE(gc.isPaused());
    tap(control(gc.panelSetting->entity(), "Close"));
    stepFrames(30);
    EXPECT_FALSE(shown(gc.panelSetting));
    EXPECT_TRUE(gc.isPaused());

    // The old controller goes with its scene; a new one may well get the same address.
    engine::Ref<GameController> before(&gc);
    tap(control(gc.panelPause->entity(), "Home"));
    GameController& fresh = controller();
    EXPECT_FALSE(before) << "the scene was loaded again";
    EXPECT_EQ(fresh.currentScene(), GameController::CURRENT_SCENE::HOME);
    EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
    EXPECT_FLOAT_EQ(world().time().fixedDeltaTime, 0.02f);
    EXPECT_EQ(GameConstant::getCurrentLevel(), 1);
}

TEST_F(RunScreens, GoingToTheBackgroundPausesARunThatStaysPausedOnReturn) {
    GameController& menu = home();
    world().setApplicationPaused(true);
    world().setApplicationPaused(false);
    EXPECT_FALSE(menu.isPaused()) << "the home menu has no run to pause";

    GameController& gc = toFirstStretch();
    const float slowScale = world().time().timeScale;
    world().setApplicationPaused(true);
    world().setApplicationPaused(false);
    stepFrames(20);
    EXPECT_TRUE(gc.isPaused());
    EXPECT_TRUE(shown(gc.panelPause));
    tap(control(gc.panelPause->entity(), "Resume"));
    EXPECT_FLOAT_EQ(world().time().timeScale, slowScale);

    gc.winGame();
    // A finger where the pause button is, whatever now lies over it.
    tapAt(centre(*gc.btPause));
    EXPECT_FALSE(gc.isPaused()) << "a decided attempt has nothing to pause";
}

TEST_F(RunScreens, TheAmmunitionStripHidesOffScreenAndRestsBesideThePauseButton) {
    const std::pair<int, int> screens[] = {{1280, 720}, {1024, 768}, {2400, 1080}, {2532, 1170}, {960, 720}};
    for (auto [w, h] : screens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        home(w, h);
        GameController& gc = controller();
        tap(control(*gc.menuUI, "Start"));
        stepFrames(40);
        ASSERT_FALSE(gc.bulletUIList.empty());
        for (const auto& icon : gc.bulletUIList) EXPECT_LE(screenRect(*icon)[2], 0.0f) << "icon on screen";

        ASSERT_TRUE(stepUntil([&] { return player().startAiming; }, kFramesToFirstStretch));
        stepFrames(40);  // the slide takes half a second of real time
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

TEST_F(RunScreens, TheBossBarStandsClearOfAFullAmmunitionStrip) {
    const std::pair<int, int> screens[] = {{1280, 720}, {1024, 768}, {960, 720}, {2400, 1080}};
    for (auto [w, h] : screens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        GameConstant::setCurrentLevel(11);
        home(w, h);
        GameController& gc = toFirstStretch();
        stepFrames(40);  // the strip's slide
        ASSERT_TRUE(gc.bossHPBar && gc.bossHPBar->activeInHierarchy());
        ASSERT_EQ(gc.bulletUIList.size(), static_cast<size_t>(gc.totalBullet));
        const auto last = screenRect(*gc.bulletUIList.back());
        const auto bar = screenRect(*gc.bossHPBar);
        for (const char* part : {"BossBadge", "Fill", "BossLabel"}) {
            const auto r = screenRect(control(*gc.bossHPBar, part));
            const bool apart = r[0] >= last[2] || r[1] >= last[3] || r[3] <= last[1];
            EXPECT_TRUE(apart) << part << " lies over the ammunition strip";
            EXPECT_GE(r[1], 0.0f) << part << " runs off the top";
        }
        EXPECT_GE(bar[0], last[2]) << "the bar starts before the strip ends";
        EXPECT_LE(bar[2], static_cast<float>(w)) << "the bar runs off the screen";
    }
}

TEST_F(RunScreens, TheCharacterSlotsCaptionFollowsItsPrize) {
    GameController& gc = home();
    auto& gacha = *gc.panelGacha->get<game::PanelGacha>();
    engine::Entity& caption = control(*gacha.slotList.at(game::PanelGacha::kCharacterSlot - 1), "Amount");
    gacha.updateUI();
    EXPECT_EQ(text(caption), "HERO");

    for (size_t id = 1; id < gacha.charSkeletonAssetList.size(); ++id)
        GameConstant::purchaseCharacter(static_cast<int>(id));
    gacha.updateUI();
    EXPECT_EQ(text(caption), "+ " + std::to_string(game::PanelGacha::kCashPrize));
}
