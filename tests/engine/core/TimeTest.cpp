// Clocks, fixed steps, scheduled calls and routines, all advanced by hand.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// Drives an engine by hand, one step of a sixtieth of a second at a time, and checks what game
// time and real time do to the work that hangs on them. Small components count or record what
// reaches them, and each test compares those records with the number of frames stepped. Nothing
// waits on a wall clock, so a second is simply 60 calls of step. The engine is made anew in each
// test, while an operation registered by name belongs to the component type and outlives the
// engine.
constexpr double kFrame = 1.0 / 60.0;

struct Counter : Component {
    int fixed = 0;
    int closes = 0;
    void fixedUpdate() override { ++fixed; }
    void closeToast() { ++closes; }
};

// Puts closeToast into the operations table of Counter, which is what lets invoke find it by its
// name alone. The static_cast holds because the table is that of Counter itself.
struct CounterTypes {
    CounterTypes() { ComponentTypes::of<Counter>().operations["closeToast"] = [](Component& c) { static_cast<Counter&>(c).closeToast(); }; }
};

TEST(TimeTest, FixedStepsFollowScaledTime) {
    Engine engine;
    auto* c = engine.createEntity()->add<Counter>();
    engine.step(kFrame);  // start
    // The first step leaves 1/60 s in the accumulator, less than one fixed step of 0.02 s. With it
    // the 60 frames below reach about 1.017 s, so the 50th fixed step does not hang on rounding at
    // exactly 1 s.
    c->fixed = 0;
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    EXPECT_EQ(c->fixed, 50);  // one second at 0.02 s
    engine.time().timeScale = 0.3f;
    engine.time().fixedDeltaTime = 0.02f * 0.3f;
    c->fixed = 0;
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    // 0.3 s of game time at 0.006 s, plus what the accumulator held from the normal-speed steps.
    EXPECT_NEAR(c->fixed, 51, 2);
    EXPECT_NEAR(engine.time().deltaTime, kFrame * 0.3, 1e-6);
}

TEST(TimeTest, LongFramesAreClamped) {
    Engine engine;
    // Only the scaled delta is cut to a third of a second; the unscaled one reports the full 5 s.
    engine.step(5.0);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 5.0f);
}

// A hold stands every game clock still (frame time, physics steps, scheduled calls) for its real seconds,
// at any scale, and hands the scale back untouched; holds asked for during one do not add up.
TEST(TimeTest, AHoldStandsGameTimeStillForItsRealSecondsAndLeavesTheScale) {
    for (float scale : {1.0f, 0.3f, 0.5f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        Engine engine;
        auto* c = engine.createEntity()->add<Counter>();
        engine.time().timeScale = scale;
        engine.time().fixedDeltaTime = 0.02f * scale;
        engine.step(kFrame);
        bool called = false;
        // The delay is shorter than a frame even at scale 0.3 (0.005 s), so the call falls due in
        // the first frame that moves game time. Staying uncalled through the loop therefore means
        // that the clock stood still.
        c->invoke("beat", 0.001f, [&called] { called = true; });
        c->fixed = 0;
        double gameBefore = engine.time().time;
        engine.time().hold(0.06f);
        int held = 0;
        // The bound of 100 ends the loop with a failed count, not a hang, should a hold never run
        // out.
        for (; engine.time().heldSeconds > 0 && held < 100; ++held) {
            engine.step(kFrame);
            EXPECT_EQ(engine.time().deltaTime, 0.0f);
            EXPECT_TRUE(engine.time().held);
            if (held == 1) engine.time().hold(0.03f);  // shorter than what is left: no longer for it
        }
        // Three frames cover 0.05 s, so the hold runs out within the fourth, which is still held
        // whole. Added up, 0.06 and 0.03 s would take six frames.
        EXPECT_EQ(held, 4) << "0.06 s of 1/60 s frames";
        EXPECT_EQ(c->fixed, 0);
        EXPECT_FALSE(called);
        EXPECT_EQ(engine.time().time, gameBefore);
        EXPECT_EQ(engine.time().timeScale, scale);
        engine.step(kFrame);
        EXPECT_FALSE(engine.time().held);
        EXPECT_NEAR(engine.time().deltaTime, kFrame * scale, 1e-6);
        EXPECT_TRUE(called);
    }
    Engine engine;
    // NaN and negative lengths start no hold, and an infinite one is cut to the longest allowed,
    // so a bad value cannot freeze the game for good.
    engine.time().hold(std::numeric_limits<float>::quiet_NaN());
    engine.time().hold(-1);
    EXPECT_EQ(engine.time().heldSeconds, 0.0f);
    engine.time().hold(std::numeric_limits<float>::infinity());
    EXPECT_EQ(engine.time().heldSeconds, Time::kLongestHold);
}

TEST(ScheduleTest, CancelByOperationName) {
    static CounterTypes types;
    Engine engine;
    auto* c = engine.createEntity()->add<Counter>();
    c->invoke("closeToast", 3);
    EXPECT_TRUE(c->isInvoking("closeToast"));
    // Two of the three seconds pass before the cancel. Uncancelled, the first call would fall due
    // 60 frames into the next loop, so zero closes after 170 frames shows that it is gone; the
    // second is due at about frame 180.
    for (int i = 0; i < 120; ++i) engine.step(kFrame);
    c->cancelInvoke("closeToast");
    c->invoke("closeToast", 3);  // a second toast restarts the timer
    for (int i = 0; i < 170; ++i) engine.step(kFrame);
    EXPECT_EQ(c->closes, 0);
    for (int i = 0; i < 20; ++i) engine.step(kFrame);
    EXPECT_EQ(c->closes, 1);
    EXPECT_FALSE(c->isInvoking("closeToast"));
}

TEST(ScheduleTest, UnknownOperationSchedulesNothing) {
    Engine engine;
    auto* c = engine.createEntity()->add<Counter>();
    LogCapture log;
    c->invoke("noSuchThing", 0);
    EXPECT_TRUE(log.contains("noSuchThing"));
    EXPECT_FALSE(c->isInvoking("noSuchThing"));
}

TEST(ScheduleTest, CallsOfADestroyedOwnerNeverRun) {
    Engine engine;
    auto* c = engine.createEntity()->add<Counter>();
    bool ran = false;
    c->invoke("x", 0.1f, [&] { ran = true; });
    engine.destroy(&c->entity());
    for (int i = 0; i < 30; ++i) engine.step(kFrame);
    EXPECT_FALSE(ran);
}

// Leaves a mark after each kind of wait, so the number of marks tells how far the routine has
// come.
struct Waiter : Component {
    std::vector<std::string> marks;
    Routine run() {
        marks.push_back("begin");
        co_await nextFrame();
        marks.push_back("frame");
        co_await waitSeconds(1);
        marks.push_back("game");
        co_await waitRealSeconds(1);
        marks.push_back("real");
    }
};

TEST(RoutineTest, WaitsForFramesGameTimeAndRealTime) {
    Engine engine;
    auto* w = engine.createEntity()->add<Waiter>();
    w->startRoutine(w->run());
    // startRoutine runs the body up to its first co_await at once, before any step.
    EXPECT_EQ(w->marks, (std::vector<std::string>{"begin"}));
    engine.step(kFrame);
    EXPECT_EQ(w->marks.size(), 2u);
    engine.time().timeScale = 0.5f;
    for (int i = 0; i < 100; ++i) engine.step(kFrame);  // 0.83 game seconds
    EXPECT_EQ(w->marks.size(), 2u);
    // At half scale one game second takes about 120 frames, so these 25 carry the count from 100
    // past it. The real second starts there, a few frames before the scale drops to zero.
    for (int i = 0; i < 25; ++i) engine.step(kFrame);
    EXPECT_EQ(w->marks.size(), 3u);
    engine.time().timeScale = 0.0f;  // real time goes on when game time stops
    for (int i = 0; i < 61; ++i) engine.step(kFrame);
    EXPECT_EQ(w->marks.back(), "real");
}

TEST(RoutineTest, StopsWhenTheEntityIsDeactivatedOrTheRoutineStopsItself) {
    Engine engine;
    auto* w = engine.createEntity()->add<Waiter>();
    w->startRoutine(w->run());
    w->entity().setActive(false);
    engine.step(kFrame);
    w->entity().setActive(true);
    // Reactivating does not revive the routine: a living one would add its second mark in the
    // first of these frames.
    for (int i = 0; i < 200; ++i) engine.step(kFrame);
    EXPECT_EQ(w->marks.size(), 1u);

    struct SelfStopper : Component {
        int laps = 0;
        Routine run() {
            for (;;) {
                // The stop comes from inside the running body, which still goes on to its co_await
                // and is not resumed from there. Lap one runs in startRoutine and laps two and
                // three in the first two steps, so the other eight steps add none.
                if (++laps == 3) stopAllRoutines();
                co_await nextFrame();
            }
        }
    };
    auto* s = engine.createEntity()->add<SelfStopper>();
    s->startRoutine(s->run());
    for (int i = 0; i < 10; ++i) engine.step(kFrame);
    EXPECT_EQ(s->laps, 3);
}

}  // namespace
