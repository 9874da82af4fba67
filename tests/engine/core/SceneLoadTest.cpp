// Scene loads spread over calls of step: the game sees the same frames, hooks and clocks as with a load that
// completes at the end of the frame that asked for it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Any piece of work overruns it: every call of step while a load is under way runs exactly one piece.
constexpr double kOnePiece = 1e-12;

/// What the game saw: each hook with the frame count and game time it saw them at.
struct Journal {
    std::vector<std::string> lines;
    void note(const Component& c, const char* hook) {
        const Time& t = c.engine().time();
        lines.push_back(c.entity().name() + hook + " @" + std::to_string(t.frameCount) + " t" +
                        std::to_string(t.time) + " real" + std::to_string(t.unscaledTime));
    }
};

struct Watcher : Component {
    Journal* journal = nullptr;
    void awake() override { journal->note(*this, ".awake"); }
    void onEnable() override { journal->note(*this, ".enable"); }
    void start() override { journal->note(*this, ".start"); }
    void update() override { journal->note(*this, ".update"); }
    void fixedUpdate() override { journal->note(*this, ".fixed"); }
    void onDestroy() override { journal->note(*this, ".destroy"); }
    void onApplicationPause(bool paused) override { journal->note(*this, paused ? ".pause" : ".resume"); }
};

/// Hands its work on in pieces, as a level's controller does: each piece makes a watched entity and
/// draws a random number.
struct Assembler : Watcher {
    void awake() override {
        Watcher::awake();
        for (int i = 0; i < 3; ++i)
            engine().continueAwake(*this, [this, i] {
                // Held, as a template's copy is, so that the new component awakes with its journal set.
                engine().holdActivation();
                Entity* e = engine().createEntity("piece" + std::to_string(i) + "-" +
                                                  std::to_string(engine().random().range(0, 1000)));
                e->add<Watcher>()->journal = journal;
                engine().releaseActivation();
            });
    }
};

/// The scene "Main": a few watched entities, one an assembler, built one per piece; "Fail" fails at its
/// second piece and destroys what it made.
class TestBuild final : public SceneBuild {
public:
    TestBuild(Engine& engine, Journal& journal, bool fail) : engine_(engine), journal_(journal), fail_(fail) {}
    bool buildNext() override {
        ++piece_;
        if (fail_ && piece_ == 2) {
            for (Entity* e : made_) engine_.destroy(e);
            Log::error("scene 'Fail' is broken");
            return true;
        }
        Entity* e = engine_.createEntity("built" + std::to_string(piece_));
        made_.push_back(e);
        Watcher* w = piece_ == 2 ? e->add<Assembler>() : e->add<Watcher>();
        w->journal = &journal_;
        return piece_ == 4;
    }
    bool succeeded() const override { return !fail_; }

private:
    Engine& engine_;
    Journal& journal_;
    bool fail_;
    int piece_ = 0;
    std::vector<Entity*> made_;
};

struct Game {
    Journal journal;
    Engine engine{7};
    int calls = 0;  // of step
    explicit Game(double slice) {
        engine.setSceneBuilder([this](Engine& e, const std::string& name) -> std::unique_ptr<SceneBuild> {
            return std::make_unique<TestBuild>(e, journal, name == "Fail");
        });
        engine.setSceneLoadSlice(slice);
        EXPECT_TRUE(engine.loadSceneNow("Main"));
    }
    /// Steps until `frames` frames of the game have run.
    void play(int64_t frames) {
        while (engine.time().frameCount < frames) {
            engine.step(kFrame);
            ++calls;
        }
    }
};

TEST(SceneLoadInSlices, TheGameSeesTheSameFramesHooksAndClocksAsWithALoadAtOnce) {
    Game atOnce(0), sliced(kOnePiece);
    for (Game* g : {&atOnce, &sliced}) {
        g->engine.time().timeScale = 0.5f;
        g->play(3);
        g->engine.loadScene("Main");
        g->play(6);
    }
    EXPECT_EQ(sliced.journal.lines, atOnce.journal.lines);
    // The old scene's unload, four entities and the three pieces of the assembler's awake, each its own call.
    EXPECT_GE(sliced.calls, atOnce.calls + 8);
    EXPECT_EQ(sliced.engine.time().time, atOnce.engine.time().time);
    EXPECT_EQ(sliced.engine.random().range(0, 1000000), atOnce.engine.random().range(0, 1000000));
}

TEST(SceneLoadInSlices, ASliceRunsNoHookAndMovesNoClockUntilTheSceneIsWholeAndAwake) {
    Game g(kOnePiece);
    g.play(2);
    g.engine.loadScene("Main");
    g.engine.step(kFrame);  // the frame that asks: its own work only
    ASSERT_TRUE(g.engine.sceneLoading());
    const Time before = g.engine.time();
    size_t seen = g.journal.lines.size();
    while (g.engine.sceneLoading()) {
        g.engine.step(kFrame);
        EXPECT_EQ(g.engine.time().unscaledTime, before.unscaledTime);
        EXPECT_EQ(g.engine.time().time, before.time);
        // Only destroy and awake hooks: no update, start or fixed step of either scene.
        for (size_t i = seen; i < g.journal.lines.size(); ++i) {
            const std::string& l = g.journal.lines[i];
            EXPECT_TRUE(l.find(".destroy") != std::string::npos || l.find(".awake") != std::string::npos ||
                        l.find(".enable") != std::string::npos)
                << l;
        }
        seen = g.journal.lines.size();
        if (g.engine.sceneLoading()) {
            EXPECT_EQ(g.engine.time().frameCount, before.frameCount);
        }
    }
    // The load ends the frame that asked for it; the next frame starts every component of the new scene.
    EXPECT_EQ(g.engine.time().frameCount, before.frameCount + 1);
    EXPECT_EQ(g.engine.entityCount(), 7u);
    g.journal.lines.clear();
    g.engine.step(kFrame);
    int starts = 0;
    for (const std::string& l : g.journal.lines) starts += l.find(".start") != std::string::npos;
    EXPECT_EQ(starts, 7);  // four built, three made by the assembler's pieces
}

TEST(SceneLoadInSlices, AFailingLoadLogsAndLeavesNothingAsALoadAtOnceDoes) {
    for (double slice : {0.0, kOnePiece}) {
        Game g(slice);
        g.play(1);
        g.journal.lines.clear();
        LogCapture log;
        g.engine.loadScene("Fail");
        g.play(3);
        EXPECT_TRUE(log.contains("scene 'Fail' is broken"));
        EXPECT_EQ(g.engine.entityCount(), 0u) << "slice " << slice;
        for (const std::string& l : g.journal.lines)
            EXPECT_EQ(l.find(".awake"), std::string::npos) << "a component of a failed load awoke: " << l;
    }
}

TEST(SceneLoadInSlices, ALoadOrAPauseDuringALoadCompletesTheOneUnderWayFirst) {
    Game g(kOnePiece);
    g.play(1);
    g.engine.loadScene("Main");
    g.engine.step(kFrame);
    g.engine.step(kFrame);  // the old scene is gone, the new one begun
    ASSERT_TRUE(g.engine.sceneLoading());
    g.journal.lines.clear();
    g.engine.setApplicationPaused(true);
    EXPECT_FALSE(g.engine.sceneLoading());
    // Every component of the new scene awoke before the pause reached it.
    int awake = 0, paused = 0;
    for (const std::string& l : g.journal.lines) {
        awake += l.find(".awake") != std::string::npos;
        paused += l.find(".pause") != std::string::npos;
    }
    EXPECT_EQ(awake, 7);
    EXPECT_EQ(paused, 7);

    g.engine.setApplicationPaused(false);
    g.engine.loadScene("Main");
    g.engine.step(kFrame);
    g.engine.step(kFrame);
    ASSERT_TRUE(g.engine.sceneLoading());
    EXPECT_TRUE(g.engine.loadSceneNow("Main"));
    EXPECT_FALSE(g.engine.sceneLoading());
    EXPECT_EQ(g.engine.entityCount(), 7u);
}

}  // namespace
