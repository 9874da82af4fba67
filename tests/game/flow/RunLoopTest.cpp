// The run loop: nothing before the start, node actions in order, the win at the last node, the repeat
// loop, slow motion, and the camera follow.
#include "game/flow/LevelFixture.h"
#include "game/flow/SmoothCamera.h"

using fixture::Json;
using fixture::NodeSpec;
using game::GameController;

namespace {

// Checks how the controller leads the player from node to node along a course built from small
// segment templates. The two Json helpers give a node its action, with or without the repeat flag,
// and each test writes a scene, plays a level, calls startGame and steps frames. Node order is
// observed from outside, by polling the player's current and next node after every frame and
// turning them into indices of the controller's node list. Distances and positions are then read
// from the same running world.
Json run() { return {{"animationType", "RUN"}}; }
Json repeatRun() { return {{"animationType", "RUN"}, {"isRepeat", true}}; }

class RunLoop : public fixture::LevelFixture {
  protected:
    /// A normal level whose course is start (2 nodes), middle (1), middle (1), end (2): nodes 0..5.
    void sixNodeLevel() {
        writeTemplate("t/Start", fixture::segment("Start", {{0.5f, 0, run()}, {1, 0, run()}}, {1.5f, 0}));
        writeTemplate("t/Middle", fixture::segment("Middle", {{0.5f, 0.5f, run()}}, {1, 0}));
        writeTemplate("t/End", fixture::segment("End", {{0.5f, 0, run()}, {1, 0, run()}}, {1.5f, 0}));
        writeTemplate("t/Deco", {{"name", "Deco"}});
        // The list order is start, end, middle, which is not the order along the course: the last
        // entry is the one repeated between the other two.
        writeScene({{"world1Templates", {"t/Start", "t/End", "t/Middle"}},
                    {"world1BackgroundTemplates", {"t/Deco"}}});
    }

    /// Index in the controller's node list of `node` (-1 for none).
    int indexOf(const game::Node* node) const {
        const auto& list = controller()->nodeList;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == node) return static_cast<int>(i);
        return -1;
    }

    /// Runs up to `limit` frames and returns each (reached node, next node) pair handed to the player, in
    /// order, stopping early once the level has an outcome or `pairs` have been seen.
    std::vector<std::pair<int, int>> actions(int limit, size_t pairs = 1000) {
        // Sampling happens once per frame, so nodes must lie far enough apart that no two are
        // reached within one frame; otherwise a pair would be missed.
        std::vector<std::pair<int, int>> seen;
        const game::Node* last = nullptr;
        const game::Node* lastNext = nullptr;
        for (int i = 0; i < limit && !controller()->hasOutcome() && seen.size() < pairs; ++i) {
            frames(1);
            const game::Node* now = player().currentNode.get();
            const game::Node* next = player().nextNode.get();
            // A pair is added only when either node differs from the previous frame, so standing
            // on one pair for many frames gives one entry. Nothing is added while the player has
            // no current node yet.
            if (now && (now != last || next != lastNext)) seen.emplace_back(indexOf(now), indexOf(next));
            last = now;
            lastNext = next;
        }
        return seen;
    }
};

TEST_F(RunLoop, NothingMovesOrFiresBeforeTheStart) {
    sixNodeLevel();
    play(1);
    engine::Vec3 before = player().entity().position();
    engine::Vec3 camera = world->find("Camera")->position();
    // One second of frames, enough for a run at 5 units per second to show clearly if it had
    // begun.
    frames(60);
    EXPECT_EQ(player().entity().position(), before);
    EXPECT_EQ(world->find("Camera")->position(), camera);
    EXPECT_FALSE(player().currentNode);
}

TEST_F(RunLoop, ActionsFireInOrderAndTheLastNodeWinsWithoutFiring) {
    sixNodeLevel();
    GameController& gc = play(1);
    ASSERT_EQ(gc.nodeList.size(), 6u);
    gc.startGame();
    auto seen = actions(2000);
    // Node 5 appears only as a next node, never as the reached one: arriving there wins the level
    // instead of handing its action to the player. That is also why count ends at 5, the index of
    // the last node, and not at 6.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}));
    EXPECT_TRUE(gc.hasOutcome());
    EXPECT_FALSE(gc.isStartGame);
    EXPECT_TRUE(world->find("WinPanel")) << "the win panel is active";
    EXPECT_EQ(gc.count, 5);
    engine::Vec3 last = gc.nodeList[5]->entity().position();
    EXPECT_LT(engine::distance(player().entity().position(), last), gc.minDistance);
    engine::Vec3 rest = player().entity().position();
    // Half a second more, in which a loop still running would push the player on.
    frames(30);
    EXPECT_EQ(player().entity().position(), rest) << "the loop stops with the win";
}

TEST_F(RunLoop, ARepeatingEndLoopsFromTheFirstRepeatNode) {
    // Five plain nodes take indices 0 to 4 and the arena's three repeating nodes take 5 to 7,
    // which gives the eight nodes asserted below. After node 7 the next one is therefore 5, not 0.
    writeTemplate(
        "t/Start",
        fixture::segment("Start",
                         {{0.5f, 0, run()}, {1, 0, run()}, {1.5f, 0, run()}, {2, 0, run()}, {2.5f, 0, run()}},
                         {3, 0}));
    writeTemplate(
        "t/Arena",
        fixture::segment("Arena", {{0, 0, repeatRun()}, {1, 1, repeatRun()}, {2, 0, repeatRun()}}, {3, 0}));
    writeTemplate("t/Deco", {{"name", "Deco"}});
    writeScene({{"world1Templates", {"t/Start", "t/Start", "t/Start"}},
                {"bossWorld1Templates", {"t/Arena"}},
                {"world1BackgroundTemplates", {"t/Deco"}}});
    GameController& gc = play(11);
    ASSERT_EQ(gc.nodeList.size(), 8u);
    gc.startGame();
    // The path never ends, so the pair limit stops the loop: five pairs lead up to node 5, two
    // full rounds of three follow, and one more pair opens the third round, 5 + 6 + 1 = 12.
    auto seen = actions(5000, 12);
    EXPECT_EQ(
        seen,
        (std::vector<std::pair<int, int>>{
            {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 5}, {5, 6}, {6, 7}, {7, 5}, {5, 6}}));
    EXPECT_FALSE(gc.hasOutcome()) << "a repeating path never ends by itself";
    EXPECT_TRUE(gc.isStartGame);
}

TEST_F(RunLoop, ANodeAtTheStartFiresInTheFirstFrame) {
    // The first node sits at the segment's own origin, so the player is already within reach of it
    // and needs no travel before it fires.
    writeTemplate("t/Start", fixture::segment("Start", {{0, 0, run()}, {1, 0, run()}}, {2, 0}));
    writeTemplate("t/Deco", {{"name", "Deco"}});
    writeScene(
        {{"world1Templates", {"t/Start", "t/Start", "t/Start"}}, {"world1BackgroundTemplates", {"t/Deco"}}});
    GameController& gc = play(1);
    gc.startGame();
    frames(1);
    EXPECT_EQ(player().currentNode.get(), gc.nodeList[0].get());
    EXPECT_EQ(gc.count, 1);
}

TEST_F(RunLoop, SlowMotionCoversThreeTenthsOfTheDistance) {
    // The only node of the first segment is 20 units out. At 5 units per second the 60 measured
    // frames cover at most 5, so no node action disturbs the measurement.
    writeTemplate("t/Start", fixture::segment("Start", {{20, 0, run()}}, {21, 0}));
    writeTemplate("t/Deco", {{"name", "Deco"}});
    writeScene(
        {{"world1Templates", {"t/Start", "t/Start", "t/Start"}}, {"world1BackgroundTemplates", {"t/Deco"}}});
    // Each call plays the level afresh, so both runs start from the same place and differ only in
    // the time scale, set after startGame. The expected distances are 5.0 and 1.5, a ratio of 0.3.
    auto covered = [&](float scale) {
        GameController& gc = play(1);
        gc.startGame();
        world->time().timeScale = scale;
        float x0 = player().entity().position().x;
        frames(60);
        return player().entity().position().x - x0;
    };
    float normal = covered(1.0f);
    float slow = covered(0.3f);
    EXPECT_NEAR(normal, 5.0f, 1e-3f) << "5 units per second";
    EXPECT_NEAR(slow / normal, 0.3f, 1e-4f);
}

TEST_F(RunLoop, TheCameraFollowsTheAnchorAtItsDepthOnceStarted) {
    sixNodeLevel();
    GameController& gc = play(1);
    // The camera is moved away before the start so that there is a real gap to close; without it
    // the final comparison would have little to measure.
    world->find("Camera")->setPosition({-20, 5, -10});
    gc.startGame();
    engine::Entity* camera = world->find("Camera");
    engine::Entity* anchor = world->find("CamAnchor");
    float gap = engine::distance(camera->position().xy(), anchor->position().xy());
    frames(60);
    EXPECT_FLOAT_EQ(camera->position().z, game::SmoothCamera::kDepth);
    // Depth is left out of the distance because it is held at a constant and checked on its own.
    // Within a second at least four fifths of the starting gap must be gone.
    EXPECT_LT(engine::distance(camera->position().xy(), anchor->position().xy()), gap * 0.2f);
}

}  // namespace
