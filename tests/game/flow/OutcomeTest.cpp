// Level outcome: the pay and the stored level on a win, a loss keeping the level, the skip by rewarded
// video, the analytics events, and the time settings left behind.
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "game/ads/AdManager.h"
#include "game/flow/LevelFixture.h"

using fixture::Json;
using game::GameConstant;
using game::GameController;

namespace {

// Drives the game controller through whole attempts and checks what each outcome leaves behind in
// the saved progress, the analytics list, the panels and the clock. The fixture fills every world
// with the same plain course, so a level number matters only for its bookkeeping. A test starts a
// level through running(), which slows time on purpose, then calls winGame, loseGame or skipLevel
// and steps frames so that delayed effects can arrive. After a restart or a rewarded skip the
// scene is loaded again, so those tests ask controller() anew.
class Outcome : public fixture::LevelFixture {
  protected:
    Outcome() {
        writeTemplate("t/Start", fixture::straight("Start"));
        writeTemplate("t/Deco", {{"name", "Deco"}});
        Json fields = {{"bgList", Json::array()}};
        for (int k = 1; k <= 10; ++k) {
            fields["bgList"].push_back("bg");
            fields["world" + std::to_string(k) + "Templates"] = {"t/Start", "t/Start", "t/Start"};
            fields["bossWorld" + std::to_string(k) + "Templates"] = {"t/Start"};
            fields["world" + std::to_string(k) + "BackgroundTemplates"] = {"t/Deco"};
        }
        writeScene(fields);
    }

    /// A started level `level`, in slow motion as in a shooting phase.
    GameController& running(int level) {
        GameController& gc = play(level);
        frames(1);
        gc.startGame();
        // Both values are scaled together: 0.02 * 0.3 = 0.006, so physics still runs 50 steps per
        // real second (0.3 / 0.006). An outcome therefore has two settings to put back, not one.
        world->time().timeScale = 0.3f;
        world->time().fixedDeltaTime = 0.006f;
        return gc;
    }

    void expectNormalTime() const {
        EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
        EXPECT_FLOAT_EQ(world->time().fixedDeltaTime, 0.02f);
    }

    void expectLastEvent(const std::string& name, int level) const {
        // The assertion leaves only this helper, not the calling test; it keeps back() from being
        // called on an empty list.
        ASSERT_FALSE(analytics.events().empty());
        const engine::AnalyticsEvent& e = analytics.events().back();
        EXPECT_EQ(e.name, name);
        EXPECT_EQ(e.param, "level");
        EXPECT_EQ(e.value, level);
    }
};

TEST_F(Outcome, AWinPaysTenPerKillAndStoresTheNextLevel) {
    for (int kills : {3, 0}) {
        SCOPED_TRACE(std::to_string(kills) + " kills");
        // Adding the difference sets the balance to exactly 100 in each round: the second round
        // begins with 130 and so adds -30.
        GameConstant::addMoney(100 - GameConstant::getTotalMoney());
        GameController& gc = running(5);
        gc.killedEnemy = kills;
        gc.winGame();
        expectLastEvent("WinLevel5", 5);
        expectNormalTime();
        EXPECT_EQ(GameConstant::getCurrentLevel(), 6);
        EXPECT_EQ(GameConstant::getTotalMoney(), 100 + 10 * kills);
        EXPECT_NE(world->find("WinPanel"), nullptr);
        EXPECT_FALSE(gc.isStartGame);
        gc.restart();
        frames(1);
        EXPECT_EQ(controller()->currentLevel, 6);
        EXPECT_EQ(world->find("Money")->get<engine::Label>()->text, std::to_string(100 + 10 * kills));
    }
}

TEST_F(Outcome, ALossInSlowMotionKeepsTheLevelAndLeavesNormalTime) {
    GameController& gc = running(5);
    gc.killedEnemy = 2;
    gc.loseGame();
    expectLastEvent("LoseLevel5", 5);
    EXPECT_TRUE(gc.hasOutcome());
    EXPECT_FALSE(gc.isStartGame);
    // The fall plays slowly before the panel covers it.
    EXPECT_FLOAT_EQ(world->time().timeScale, GameController::kDeathBeatTimeScale);
    // Frames are 1/60 s and are not slowed by the time scale, so this stops six frames short of
    // the end of the beat; the twelve frames further down step past it.
    frames(static_cast<int>(GameController::kDeathBeatSeconds * 60) - 6);
    EXPECT_EQ(world->find("LosePanel"), nullptr) << "the panel waits out the beat";
    gc.winGame();  // a bullet still in flight cannot turn the loss into a win
    frames(12);
    expectNormalTime();
    EXPECT_EQ(GameConstant::getCurrentLevel(), 5);
    // The two kills would have paid 20 had the late win been accepted.
    EXPECT_EQ(GameConstant::getTotalMoney(), 0);
    EXPECT_NE(world->find("LosePanel"), nullptr);
    gc.restart();
    frames(1);
    EXPECT_EQ(controller()->currentLevel, 5);
    EXPECT_EQ(world->find("LosePanel"), nullptr) << "the reload starts on the home menu";
    expectNormalTime();
}

TEST_F(Outcome, OnlyTheFirstOutcomeOfAnAttemptCounts) {
    GameController& gc = running(5);
    gc.winGame();
    // Capturing starts after the accepted win, so the two expected lines come from the two refused
    // calls alone.
    engine::LogCapture log;
    gc.loseGame();
    gc.winGame();
    EXPECT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(GameConstant::getCurrentLevel(), 6);
    EXPECT_EQ(world->find("LosePanel"), nullptr);
    EXPECT_EQ(log.count("already decided"), 2);
}

TEST_F(Outcome, ASkipWatchedToTheEndReloadsIntoTheNextLevel) {
    GameController& gc = running(5);
    gc.loseGame();
    frames(60);  // the death beat, then the lose panel
    gc.skipLevel();
    frames(1);  // the video's events arrive; the reward reloads the scene at the end of the frame
    expectLastEvent("SkipLevel5", 5);
    EXPECT_EQ(GameConstant::getCurrentLevel(), 6);
    ASSERT_NE(controller(), nullptr);
    EXPECT_EQ(controller()->currentLevel, 6);
    // The reload must not leave a second ad manager beside the first.
    EXPECT_EQ(world->findAllWithTag("AdManager").size(), 1u);
    EXPECT_FLOAT_EQ(engine::Audio::in(*world).volume(), 1.0f);
    EXPECT_EQ(GameConstant::getTotalMoney(), 0) << "a skipped level pays nothing";
}

TEST_F(Outcome, ASkipWithNoVideoShowsTheToastAndStaysOnTheLosePanel) {
    engine::AdSdk empty(engine::AdSettings{"0123abcd", 0.0f, 0.0f, 1});
    engine::Services::use(&empty);
    GameController& gc = running(5);
    gc.loseGame();
    frames(60);  // the death beat, then the lose panel
    gc.skipLevel();
    frames(2);
    EXPECT_EQ(world->find("ToastText")->get<engine::Label>()->text, "No ad available");
    EXPECT_EQ(GameConstant::getCurrentLevel(), 5);
    EXPECT_NE(world->find("LosePanel"), nullptr);
    // `empty` is a local object, so the shared `ads` must be put back before it goes out of scope,
    // or the services would keep a dangling pointer.
    engine::Services::use(&ads);
}

TEST_F(Outcome, WinningTheLastLevelStoresOneBeyondItWhichPlaysAsLevelOne) {
    GameController& gc = running(229);
    gc.winGame();
    // The stored number is not wrapped. Only the level played is: after the restart currentLevel
    // is 1 while the caption still shows 230.
    EXPECT_EQ(GameConstant::getCurrentLevel(), 230);
    gc.restart();
    frames(1);
    EXPECT_EQ(controller()->currentLevel, 1);
    EXPECT_EQ(world->find("Caption")->get<engine::Label>()->text, "Level 230");
}

}  // namespace
