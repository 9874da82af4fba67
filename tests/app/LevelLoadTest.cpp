// A level's scene load spread over frames, as the application runs it, plays the same game as one that
// completes at the end of its frame: on the real scene, the built-in player plays a few levels both ways.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "app/RunReport.h"
#include "engine/core/Engine.h"
#include "game/progress/GameConstant.h"
#include "support/game/SceneFixture.h"

namespace {

struct Played {
    std::vector<std::string> attempts;
    int64_t frames = 0;
    double gameTime = 0;
    int calls = 0;  // of the engine's step
};

/// Three attempts from a fresh save with loads spread over calls of step, `slice` seconds of work each (0:
/// at the end of the frame that asks).
Played play(double slice) {
    app::RunReport* report = nullptr;
    support::SceneDef def;
    def.seed = 20261223;
    def.setUp = [&report](engine::Engine& e) {
        report = &e.addSystem<app::RunReport>(std::nullopt, false);
        e.addSystem<app::Autoplayer>();
    };
    support::SceneFixture game(def);
    game::GameConstant::setCurrentLevel(1);
    game.start();
    game.world().setSceneLoadSlice(slice);
    Played out;
    EXPECT_TRUE(game.stepUntil([&] {
        ++out.calls;
        return report->attempts().size() >= 3;
    }));
    for (const app::Attempt& a : report->attempts())
        out.attempts.push_back("level " + std::to_string(a.level) + (a.won ? " won" : " lost") + " kills " +
                               std::to_string(a.kills) + " shots " + std::to_string(a.shots) + " frames " +
                               std::to_string(a.frames) + " seconds " + std::to_string(a.gameSeconds));
    out.frames = game.world().time().frameCount;
    out.gameTime = game.world().time().time;
    return out;
}

TEST(LevelLoad, SpreadOverFramesItPlaysTheSameAttemptsFramesAndTimeAsALoadAtOnce) {
    Played atOnce = play(0);
    // Any piece of work overruns this: every piece of every load is a call of its own.
    Played sliced = play(1e-12);
    ASSERT_EQ(atOnce.attempts.size(), 3u);
    EXPECT_EQ(sliced.attempts, atOnce.attempts);
    EXPECT_EQ(sliced.frames, atOnce.frames);
    EXPECT_EQ(sliced.gameTime, atOnce.gameTime);
    // Two reloads of the whole scene, hundreds of pieces each.
    EXPECT_GT(sliced.calls, atOnce.calls + 400);
}

}  // namespace
