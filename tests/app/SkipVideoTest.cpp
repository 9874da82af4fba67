// An abandoned skip costs nothing. On the real game, headless, the player loses level 1, asks for the skip
// video, retries and starts again before it ends, and the built-in player plays the retried run to a win.
// The video's reward arrives in the middle of that run and is dropped: the run is paid for its own kills,
// the stored level moves on once, and no skip is logged.
//
// The video card is left out on purpose: with it the player could not leave the lose panel while the video
// plays, and this is the rule that must hold without it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "app/RunReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/flow/GameController.h"
#include "game/progress/GameConstant.h"
#include "support/game/SceneFixture.h"

using game::GameConstant;
using game::GameController;
using Screen = game::GameController::CURRENT_SCENE;

namespace {

class SkipVideo : public ::testing::Test, protected support::SceneFixture {
  protected:
    // The game's own videos, and the report the application keeps of every attempt.
    SkipVideo()
        : SceneFixture([this] {
              support::SceneDef def;
              def.seed = 11;
              def.setUp = [this](engine::Engine& e) {
                  report = &e.addSystem<app::RunReport>(std::nullopt, false);
              };
              return def;
          }()) {}

    app::RunReport* report = nullptr;
};

}  // namespace

TEST_F(SkipVideo, ARetryBeforeTheSkipVideoEndsIsPlayedToItsEndAndPaidAndNoSkipLands) {
    ASSERT_GT(ads().settings().videoSeconds, 5.0f) << "the game's videos are long enough to leave one";
    GameConstant::setCurrentLevel(1);
    start();

    // Level 1 without a shot fired: the player is shot.
    GameController& first = controller();
    tap(*first.menuUI, "startGame");
    ASSERT_TRUE(stepUntil([&] { return first.currentScene() == Screen::LOSE; })) << "level 1 never ended";
    stepFrames(30);  // the panel pops in

    // SKIP, then RETRY and START while the video plays.
    tap(*first.dialogLoseGame, "skipLevel");
    ASSERT_TRUE(ads().isShowing());
    engine::LogCapture log;
    tap(*first.dialogLoseGame, "restart");
    // A fresh run (the lost one may have left its memory to it, so its address proves nothing).
    GameController& retried = controller();
    ASSERT_FALSE(retried.hasOutcome());
    tap(*retried.menuUI, "startGame");
    ASSERT_TRUE(ads().isShowing()) << "the retried run starts before the video ends";
    const double startedAt = world().time().unscaledTime;

    // The built-in player plays the retried run from here.
    world().addSystem<app::Autoplayer>();
    ASSERT_TRUE(stepUntil([&] { return retried.hasOutcome(); })) << "the retried run never ended";
    EXPECT_EQ(&controller(), &retried) << "the scene was reloaded in the middle of the run";
    EXPECT_GT(world().time().unscaledTime - startedAt, ads().settings().videoSeconds)
        << "the video ended during the run";
    EXPECT_FALSE(ads().isShowing());
    EXPECT_TRUE(log.contains("SKIPLEVEL reward asked for on the lose screen is dropped"));

    ASSERT_EQ(report->attempts().size(), 2u);
    const app::Attempt& run = report->attempts()[1];
    EXPECT_EQ(run.level, 1);
    ASSERT_TRUE(run.won) << "the built-in player lost the retried run";
    EXPECT_GT(run.kills, 0);
    EXPECT_EQ(GameConstant::getTotalMoney(), run.kills * GameController::kPayPerKill);
    EXPECT_EQ(GameConstant::getCurrentLevel(), 2);
    std::vector<std::string> outcomes;
    for (const auto& e : analytics().events()) outcomes.push_back(e.name);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"LoseLevel1", "WinLevel1"}));
}
