// The person-like built-in player on plain screens: its reaction, what it can see, its seed, its slips.
#include <gtest/gtest.h>

#include <vector>

#include "game/autoplay/HumanPlanner.h"

namespace {

using engine::Vec2;
using game::AutoplayBox;
using game::AutoplayDecision;
using game::AutoplayScreen;
using game::HumanPlanner;
using Action = AutoplayDecision::Action;

AutoplayBox around(Vec2 centre, Vec2 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }

// An enemy at x on the ground line y = 0, its hit zones as the content has them.
game::AutoplayEnemy enemy(game::AutoplayTargetId id, float x) {
    return {id,
            true,
            around({x, 0.9f}, {0.8f, 1.8f}),
            {around({x, 1.55f}, {0.5f, 0.5f}), around({x, 0.85f}, {0.7f, 1.1f})}};
}

// A level seen on a 16 by 9 screen around the origin, the sight level with the enemies' heads.
AutoplayScreen levelScreen() {
    AutoplayScreen s;
    s.view = AutoplayBox{{-8, -4.5f}, {8, 4.5f}};
    s.sight = {{0, 1.55f}, {12, 1.55f}};
    s.enemies = {enemy(1, 6)};
    s.bulletsShown = 5;
    return s;
}

// Plays `frames` frames of 1/60 s of real time from `start` (game time in slow motion, 0.3 as fast); the real
// time of the first tap, or a negative one when none came.
double firstTap(HumanPlanner& planner, AutoplayScreen& screen, int frames, double start = 0) {
    for (int f = 0; f < frames; ++f) {
        screen.realTime = start + f / 60.0;
        screen.time = screen.realTime * 0.3;
        if (planner.decide(screen).action == Action::TAP) return screen.realTime;
    }
    return -1;
}

// It taps its reaction time after the sight came onto the target, within a person's range, and the same
// seed brings the same reactions while another brings others.
TEST(HumanPlanner, TapsAReactionTimeAfterTheSightComesOntoATargetSeeded) {
    std::vector<double> first, again, other;
    for (auto [seed, out] : {std::pair{7ull, &first}, std::pair{7ull, &again}, std::pair{8ull, &other}}) {
        HumanPlanner planner(seed, {HumanPlanner::kReactionMean, HumanPlanner::kReactionSpread, false});
        for (int k = 0; k < 20; ++k) {
            AutoplayScreen screen = levelScreen();
            screen.enemies[0].id = static_cast<game::AutoplayTargetId>(k + 1);
            double onTarget = 10.0 * k;
            double tap = firstTap(planner, screen, 60, onTarget);
            ASSERT_GE(tap, 0) << "seed " << seed << ", target " << k;
            out->push_back(tap - onTarget);
        }
    }
    double sum = 0;
    for (double reaction : first) {
        EXPECT_GE(reaction, HumanPlanner::kReactionQuickest - 1e-9);
        EXPECT_LE(reaction, HumanPlanner::kReactionSlowest + 1.0 / 60);
        sum += reaction;
    }
    EXPECT_NEAR(sum / static_cast<double>(first.size()), HumanPlanner::kReactionMean, 0.06);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);

    // With no spread it taps on the first frame its reaction has passed, and not before, though the sight
    // stays on the target all along.
    HumanPlanner steady(1, {0.3, 0, false});
    AutoplayScreen screen = levelScreen();
    EXPECT_NEAR(firstTap(steady, screen, 60), 0.3, 1.0 / 60 + 1e-9);
}

// It taps at what it saw even when the sight has moved on meanwhile; the plan goes with the stretch.
TEST(HumanPlanner, TheTapComesEvenIfTheSightHasMovedOnAndGoesWithTheStretch) {
    HumanPlanner planner(1, {0.25, 0, false});
    AutoplayScreen screen = levelScreen();
    screen.realTime = 0;
    EXPECT_EQ(planner.decide(screen).action, Action::WAIT);
    screen.sight = {{0, 4}, {12, 4}};  // over the head now
    screen.realTime = 0.3;
    AutoplayDecision d = planner.decide(screen);
    EXPECT_EQ(d.action, Action::TAP);
    EXPECT_EQ(d.target, 1u);

    AutoplayScreen next = levelScreen();
    next.realTime = 1;
    next.time = 1;
    next.enemies[0].id = 2;
    EXPECT_EQ(planner.decide(next).action, Action::WAIT);
    next.sight.clear();  // the stretch ends before the reaction
    next.realTime = 1.1;
    EXPECT_EQ(planner.decide(next).action, Action::WAIT);
    next.sight = {{0, 4}, {12, 4}};
    next.realTime = 1.5;
    EXPECT_EQ(planner.decide(next).action, Action::WAIT) << "the plan went with the stretch";
}

// Nothing outside the camera's view is a target: not an enemy past the screen's edge, not one whose zones
// are all off screen, not anything when no view is known; one partly on screen is.
TEST(HumanPlanner, NeverTapsAtATargetOutsideTheView) {
    struct Case {
        const char* what;
        float enemyAt;
        bool view;
        bool taps;
    };
    const Case cases[] = {
        {"on screen", 6, true, true},
        {"partly on screen, at the edge", 8.2f, true, true},
        {"past the right edge", 10, true, false},
        {"no view known", 6, false, false},
    };
    for (const Case& c : cases) {
        HumanPlanner planner(3);
        AutoplayScreen screen = levelScreen();
        screen.enemies = {enemy(1, c.enemyAt)};
        if (!c.view) screen.view.reset();
        EXPECT_EQ(firstTap(planner, screen, 120) >= 0, c.taps) << c.what;
    }
    // A gas box whose enemy stands off screen is only a box.
    HumanPlanner planner(3);
    AutoplayScreen screen = levelScreen();
    screen.enemies = {enemy(1, 9.2f)};
    screen.gasBoxes = {{5, {8.5f, 0.4f}, {around({8.5f, 0.4f}, {0.8f, 0.8f})}}};
    screen.sight = {{0, 0.4f}, {12, 0.4f}};
    EXPECT_LT(firstTap(planner, screen, 120), 0);
}

// The narrower a target looks from where the shot comes, the more often it is late, so that it misses: a
// late tap waits until the sight has left the target.
TEST(HumanPlanner, MissesMoreOftenTheNarrowerTheTarget) {
    EXPECT_FLOAT_EQ(HumanPlanner::missChance(HumanPlanner::kNarrowDegrees), HumanPlanner::kMissAtNarrow);
    EXPECT_LT(HumanPlanner::missChance(8), HumanPlanner::missChance(4));
    EXPECT_LT(HumanPlanner::missChance(4), HumanPlanner::missChance(1));
    EXPECT_FLOAT_EQ(HumanPlanner::missChance(0.01f), HumanPlanner::kMissMost);
    // Seen from the nearer corners: 2 atan(0.5 / 9.95), 2 atan(0.5 / 19.95).
    EXPECT_NEAR(HumanPlanner::angularWidth({0, 0}, around({10, 0}, {0.1f, 1})), 5.754f, 0.005f);
    EXPECT_NEAR(HumanPlanner::angularWidth({0, 0}, around({20, 0}, {0.1f, 1})), 2.871f, 0.005f);
    EXPECT_FLOAT_EQ(HumanPlanner::angularWidth({10, 0}, around({10, 0}, {0.1f, 1})), 180) << "from inside";

    // The sight sweeps down across a switch 6 units away (wide) or 80 (narrow); a tap is late when it comes
    // after the sight has left it.
    auto lateShare = [](float distance) {
        int late = 0;
        const int tries = 400;
        HumanPlanner planner(11, {0.1, 0, true});
        for (int k = 0; k < tries; ++k) {
            AutoplayScreen screen;
            screen.view = AutoplayBox{{-100, -100}, {100, 100}};
            screen.switches = {
                {static_cast<game::AutoplayTargetId>(k + 1), false, {around({distance, 0}, {1, 1})}}};
            for (int f = 0; f < 600; ++f) {
                float height = 3.0f - 0.01f * static_cast<float>(f);
                screen.sight = {{0, 0}, {distance * 1.5f, height * 1.5f}};
                screen.realTime = 100.0 * k + f / 60.0;
                screen.time = screen.realTime;
                if (planner.decide(screen).action == Action::TAP) {
                    late += height < 0;
                    break;
                }
            }
        }
        return static_cast<double>(late) / tries;
    };
    double near = lateShare(6), far = lateShare(80);
    EXPECT_LT(near, 0.05);
    EXPECT_GT(far, near + 0.1);
}

}  // namespace
