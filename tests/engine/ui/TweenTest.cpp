// Curves, position tweens and the one-shot scale tween: timing, direction, reset, finished-list rules.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/AnimationCurve.h"
#include "engine/ui/PositionTween.h"
#include "engine/ui/ScaleTween.h"

using namespace engine;

namespace {

// Must agree with the factor 60 in run(), which turns seconds into a number of these steps.
constexpr double kFrame = 1.0 / 60.0;

void run(Engine& e, double seconds) {
    // Rounds to the nearest whole frame, so a product just under an integer doesn't lose one: 0.25
    // s is 15 frames, and 0.09 s is 5.4, run as 5.
    for (int i = 0, n = static_cast<int>(seconds * 60.0 + 0.5); i < n; ++i) e.step(kFrame);
}

struct PositionTweenTest : ::testing::Test {
    Engine engine;
    // Members are initialised in the order declared, and each of these uses the one before it, so
    // they can't be reordered.
    Entity* e = engine.createEntity("Strip");
    PositionTween* tween = e->add<PositionTween>();
    PositionTweenTest() {
        // The ends differ in x alone, 700 units apart, so the tests read just that coordinate. The
        // full run is 0.5 s, or 30 frames.
        tween->from = {-600, 250, 0};
        tween->to = {100, 250, 0};
        tween->duration = 0.5f;
    }
};

}  // namespace

TEST(AnimationCurveTest, HermiteThroughKeysAndClampedOutside) {
    // A key holds time, value, incoming slope and outgoing slope. The second key rises to 1.2,
    // above the final value of 1, which gives the overshoot.
    AnimationCurve c({{0, 0, 0, 1}, {0.7f, 1.2f, 1, 1}, {1, 1, 1, 0}});
    EXPECT_FLOAT_EQ(c.evaluate(0), 0);
    EXPECT_FLOAT_EQ(c.evaluate(0.7f), 1.2f);
    EXPECT_FLOAT_EQ(c.evaluate(1), 1);
    EXPECT_FLOAT_EQ(c.evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.evaluate(2), 1);
    // Between keys the Hermite basis with tangents scaled by the span: at s = 0.5 of the first span
    // h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = -0.125 → 0.7·0.125·1 + 0.6 − 0.7·0.125·1 = 0.6.
    EXPECT_NEAR(c.evaluate(0.35f), 0.6f, 1e-5f);
    // A curve without keys returns its input, the same as linear().
    EXPECT_FLOAT_EQ(AnimationCurve().evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(AnimationCurve::linear().evaluate(0.25f), 0.25f);
}

TEST_F(PositionTweenTest, ResetThenPlayForwardRunsFromStartToEnd) {
    tween->resetToBeginning();
    tween->playForward();
    // The reset moves the entity at once; no frame has run yet.
    EXPECT_FLOAT_EQ(e->localPosition().x, -600);
    run(engine, 0.25);
    // Half the duration gives -600 + 0.5 * 700 = -250. A frame moves the strip about 23 units, so
    // the tolerance of 1 catches a tween that is one frame early or late.
    EXPECT_NEAR(e->localPosition().x, -250, 1);
    run(engine, 0.3);
    EXPECT_FLOAT_EQ(e->localPosition().x, 100);
    EXPECT_FALSE(tween->isPlaying());
}

TEST_F(PositionTweenTest, PlayReverseThenResetRunsFromEndBackToStart) {
    tween->playReverse();
    // The reset goes to the start of the current direction, so it must follow playReverse() to
    // land on `to`, at 100.
    tween->resetToBeginning();
    EXPECT_FLOAT_EQ(e->localPosition().x, 100);
    run(engine, 0.25);
    EXPECT_NEAR(e->localPosition().x, -250, 1);
    run(engine, 0.3);
    EXPECT_FLOAT_EQ(e->localPosition().x, -600);
}

TEST_F(PositionTweenTest, RestartingMidwayReplaysFromTheStart) {
    tween->resetToBeginning();
    tween->playForward();
    run(engine, 0.2);
    tween->resetToBeginning();
    tween->playForward();
    EXPECT_FLOAT_EQ(e->localPosition().x, -600);
    run(engine, 0.55);
    EXPECT_FLOAT_EQ(e->localPosition().x, 100);
}

TEST_F(PositionTweenTest, FinishedCallbacksAreAddedOnceRunOnEachArrivalAndCanBeCleared) {
    int hides = 0, others = 0;
    EXPECT_TRUE(tween->finished().add("hide", [&] { ++hides; }));
    // The name is the key: a second "hide" is refused even with a new callback, which is why one
    // arrival counts 1 and not 2.
    EXPECT_FALSE(tween->finished().add("hide", [&] { ++hides; }));
    tween->finished().add("other", [&] { ++others; });
    tween->resetToBeginning();
    tween->playForward();
    run(engine, 0.6);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(others, 1);
    // The list survives the arrival: the next run calls it again.
    tween->playReverse();
    tween->resetToBeginning();
    run(engine, 0.6);
    EXPECT_EQ(hides, 2);
    tween->finished().clear();
    tween->playForward();
    tween->resetToBeginning();
    run(engine, 0.6);
    EXPECT_EQ(hides, 2);
    EXPECT_EQ(others, 2);
}

TEST_F(PositionTweenTest, GameTimeOrRealTime) {
    // 0.5 s of frames at scale 0.3 is 0.15 s of game time, and 0.15 / 0.5 gives a progress of 0.3.
    engine.time().timeScale = 0.3f;
    tween->resetToBeginning();
    tween->playForward();
    run(engine, 0.5);
    EXPECT_NEAR(tween->progress(), 0.3f, 0.01f);
    tween->ignoreTimeScale = true;
    // No new playForward() is needed, as the tween was still under way. Off the time scale, the
    // same 30 frames now complete it.
    tween->resetToBeginning();
    run(engine, 0.5);
    EXPECT_FLOAT_EQ(tween->progress(), 1);
}

TEST(ScaleTweenTest, WaitsForTheDelayThenFollowsTheCurveAndReusesItsList) {
    Engine engine;
    Entity* e = engine.createEntity("Dialog");
    e->setLocalScale({1, 1});
    AnimationCurve curve({{0, 0, 0, 1}, {0.7f, 1.2f, 1, 1}, {1, 1, 1, 0}});
    // The scale heads for zero over 0.2 s after a delay of 0.1 s, so the first 6 frames below
    // leave it at 1.
    ScaleTween& t = ScaleTween::begin(*e, {0, 0}, 0.2f, 0.1f, curve);
    int done = 0;
    t.finished().add("hide", [&] { ++done; });
    run(engine, 0.1);
    EXPECT_FLOAT_EQ(e->localScale().x, 1);
    run(engine, 0.05);
    // Values past the end of the curve's range are kept: the shrink overshoots below zero.
    run(engine, 0.09);
    // 14 frames have run, about 0.233 s. Less the delay that is 0.133 s, or 0.67 of the duration,
    // where the curve is already above 1; 1 + (0 - 1) * value is then negative.
    EXPECT_LT(e->localScale().x, 0);
    run(engine, 0.1);
    EXPECT_FLOAT_EQ(e->localScale().x, 0);
    EXPECT_EQ(done, 1);
    // A second begin() on the same entity hands back the same component with its "hide" callback
    // still listed, so callers needn't add it again and tweens don't pile up.
    EXPECT_EQ(&ScaleTween::begin(*e, {1, 1}, 0.2f, 0, curve), &t);
    EXPECT_EQ(t.finished().size(), 1u);
    EXPECT_EQ(e->getAll<ScaleTween>().size(), 1u);
}
