#include <cmath>
#include <cstring>

#include "SkeletonFixture.h"
#include "engine/core/Log.h"
#include "engine/skeleton/Angles.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"

namespace test {
namespace {

struct Posed {
    std::shared_ptr<const SkeletonData> data = load(kArm);
    Skeleton skeleton{data};
    AnimationState state{data};
    Bone& upper = *skeleton.findBone("upper");
    Bone& lower = *skeleton.findBone("lower");

    Posed() {
        state.defaultMix = 0;
        skeleton.setIkEnabled(false);
    }
    void advance(float dt) {
        state.update(dt);
        skeleton.setToSetupPose();
        state.apply(skeleton);
        skeleton.updateWorldTransforms();
    }
};

struct SampleCase {
    const char* animation;
    float time;
    float rotation;
};

// At keys the key's value; between them the curve's: linear halfway is half, stepped holds the first key,
// the symmetric ease-in-out bezier is half at halfway and slower than linear near the start.
TEST(Timelines, SampledAtAndBetweenKeys) {
    const SampleCase cases[] = {
        {"linear", 0, 0},     {"linear", 0.5f, 45},  {"linear", 1, 90},  {"linear", 0.25f, 22.5f},
        {"stepped", 0, 0},    {"stepped", 0.99f, 0}, {"stepped", 1, 90}, {"bezier", 0, 0},
        {"bezier", 0.5f, 45}, {"bezier", 1, 90},
    };
    for (const SampleCase& c : cases) {
        Posed p;
        p.state.setAnimation(0, c.animation, false);
        p.advance(c.time);
        EXPECT_NEAR(p.upper.localRotation(), c.rotation, 0.01f) << c.animation << " at " << c.time;
    }
    Posed early;
    early.state.setAnimation(0, "bezier", false);
    early.advance(0.2f);
    EXPECT_LT(early.upper.localRotation(), 0.2f * 90 - 5) << "ease-in starts slower than linear";
    EXPECT_GT(early.upper.localRotation(), 0);
}

// The bisection the curves used to run on every sample, kept here as the reference: the sampled inverse
// must give its very bits, or the same seed would pose the player's gun (and aim its shots) differently.
float bisected(const Curve& c, float t) {
    auto bez = [](float s, float p1, float p2) {
        float u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    float lo = 0, hi = 1, s = t;
    for (int i = 0; i < 16; ++i) {
        s = 0.5f * (lo + hi);
        if (bez(s, c.cx1, c.cx2) < t)
            lo = s;
        else
            hi = s;
    }
    return bez(s, c.cy1, c.cy2);
}

TEST(Curves, SampledBeziersGiveTheBisectionsBits) {
    // The two curves the shipped skeletons use, steep and gentle ones, and flat stretches that fall back on
    // the bisection itself (cx1 = 0: a slow start; cx1 = cx2 = 0.5: a pause in the middle).
    const float controls[][4] = {{0.42f, 0, 0.58f, 1}, {0.3f, 0, 0.4f, 1}, {0.1f, 0.6f, 0.9f, 0.4f},
                                 {0.9f, -0.5f, 0.1f, 1.5f}, {0, 0, 0.58f, 1},   {0.5f, 0, 0.5f, 1},
                                 {1, 0, 0, 1}};
    for (const auto& k : controls) {
        Curve c = Curve::bezier(k[0], k[1], k[2], k[3]);
        int differ = 0;
        for (int i = -2; i <= 20002; ++i) {
            float t = static_cast<float>(i) / 20000;
            if (c.apply(t) != bisected(c, t)) ++differ;
        }
        for (float t : {1e-7f, 0.9999999f, 0.5f + 1e-7f})
            if (c.apply(t) != bisected(c, t)) ++differ;
        EXPECT_EQ(differ, 0) << "curve " << k[0] << " " << k[1] << " " << k[2] << " " << k[3];
    }
}

// The shortcut around the library's remainder gives its bits, on the edges of its ranges too.
TEST(Angles, Wrap180GivesTheRemaindersBits) {
    auto reference = [](float degrees) {
        degrees = std::fmod(degrees + 180.0f, 360.0f);
        if (degrees < 0) degrees += 360.0f;
        return degrees - 180.0f;
    };
    std::vector<float> angles = {0.0f, -0.0f, 180, -180, 540, -540, 360, -360, 720, 900, -900, 1e-7f, -1e-7f,
                                 179.99998f, -180.00002f, 539.99994f, 1e9f, -1e9f};
    for (int i = -40000; i <= 40000; ++i) angles.push_back(static_cast<float>(i) * 0.0517f);
    for (float a : angles) {
        float got = wrap180(a), want = reference(a);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << a;
    }
    EXPECT_TRUE(std::isnan(wrap180(std::nanf(""))));
}

TEST(Timelines, TranslationAddsAndScaleMultipliesTheSetupPose) {
    Posed p;
    p.state.setAnimation(0, "move", false);
    p.advance(1);
    EXPECT_NEAR(p.upper.localPosition().x, 1, 1e-5);     // setup 0 + half of 2
    EXPECT_NEAR(p.upper.localPosition().y, 0.5f, 1e-5);  // setup 1 + half of -1
    EXPECT_NEAR(p.upper.localScale().x, 2, 1e-5);
    EXPECT_NEAR(p.lower.tip().x, 1 + 2 * 2, 1e-4);  // the scaled upper arm carries the lower one
    p.advance(5);                                   // past the end a non-looping entry holds its end
    EXPECT_NEAR(p.upper.localScale().x, 3, 1e-5);
}

TEST(Timelines, LoopingWrapsAndPlaybackSpeedScalesTime) {
    Posed p;
    p.state.setAnimation(0, "linear", true);
    p.advance(1.5f);
    EXPECT_NEAR(p.upper.localRotation(), 45, 0.01f);
    p.state.timeScale = 3;
    p.advance(0.1f);  // 0.3 s of animation
    EXPECT_NEAR(p.upper.localRotation(), 72, 0.01f);
}

TEST(AnimationState, QueuedEntryFollowsAfterItsDelay) {
    Posed p;
    p.state.setAnimation(0, "short", false);  // 0.5 s
    p.state.addAnimation(0, "linear", true, 0.25f);
    p.advance(0.6f);
    EXPECT_EQ(p.state.current(0)->name(), "short");
    EXPECT_TRUE(p.state.current(0)->isComplete());
    p.advance(0.25f);  // 0.85 s: "linear" began at 0.75 s and has played 0.1 s
    ASSERT_EQ(p.state.current(0)->name(), "linear");
    EXPECT_NEAR(p.state.current(0)->time, 0.1f, 1e-5);
    EXPECT_NEAR(p.upper.localRotation(), 9, 0.01f);

    // With no delay the next entry starts right at the end, even within one long update.
    Posed q;
    q.state.setAnimation(0, "short", false);
    q.state.addAnimation(0, "stepped", false, 0);
    q.state.addAnimation(0, "linear", false, 0);
    q.advance(0.5f + 1 + 0.5f);
    EXPECT_EQ(q.state.current(0)->name(), "linear");
    EXPECT_NEAR(q.state.current(0)->time, 0.5f, 1e-5);
    // Setting an animation drops what was queued.
    q.state.addAnimation(0, "short", false, 0);
    q.state.setAnimation(0, "bezier", false);
    q.advance(3);
    EXPECT_EQ(q.state.current(0)->name(), "bezier");
}

TEST(AnimationState, HigherTrackOverridesOnlyTheBonesItKeys) {
    Posed p;
    p.state.setAnimation(0, "linear", false);
    p.state.setAnimation(1, "short", false);  // keys the lower arm only
    p.advance(0.5f);
    EXPECT_NEAR(p.upper.localRotation(), 45, 0.01f);
    EXPECT_NEAR(p.lower.localRotation(), 10, 0.01f);
    p.state.setAnimation(1, "stepped", false);  // now track 1 keys the upper arm: it wins there
    p.advance(0.1f);
    EXPECT_NEAR(p.upper.localRotation(), 0, 0.01f);
    EXPECT_NEAR(p.lower.localRotation(), 0, 0.01f);
    p.state.clearTrack(1);
    p.advance(0);
    EXPECT_NEAR(p.upper.localRotation(), 54, 0.01f);
}

TEST(AnimationState, ReplacingAnEntryMixesOverTheDefaultMix) {
    Posed p;
    p.state.defaultMix = 0.2f;
    p.state.setAnimation(0, "short", true);  // lower arm at 10
    p.advance(0.1f);
    p.state.setAnimation(0, "linear", false);  // keys the upper arm, not the lower one
    p.advance(0.1f);
    EXPECT_NEAR(p.upper.localRotation(), 9 * 0.5f, 0.01f);  // half way into "linear" (at 9 degrees)
    EXPECT_NEAR(p.lower.localRotation(), 5, 0.01f);         // half way back from 10 to its setup 0
    p.advance(0.15f);
    EXPECT_NEAR(p.upper.localRotation(), 22.5f, 0.01f);
    EXPECT_NEAR(p.lower.localRotation(), 0, 0.01f);
}

TEST(AnimationState, UnknownAnimationOrTrackIsAnErrorAndChangesNothing) {
    Posed p;
    p.state.setAnimation(0, "linear", true);
    LogCapture log;
    EXPECT_FALSE(p.state.setAnimation(0, "nope", true));
    EXPECT_FALSE(p.state.addAnimation(0, "nope", true, 0));
    EXPECT_FALSE(p.state.setAnimation(AnimationState::kMaxTracks, "linear", true));
    EXPECT_FALSE(p.state.setAnimation(-1, "linear", true));
    EXPECT_EQ(log.count("skeleton 'test' has no animation 'nope'"), 2);
    EXPECT_TRUE(log.contains("track 8"));
    EXPECT_EQ(p.state.current(0)->name(), "linear");
    EXPECT_EQ(p.state.current(-1), nullptr);
}

}  // namespace
}  // namespace test
