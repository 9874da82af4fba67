// The built-in player's judgement on plain screens: no window, engine or scene.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/autoplay/AutoplayPlanner.h"

namespace {

using engine::Vec2;
using game::AutoplayBox;
using game::AutoplayDecision;
using game::AutoplayPanel;
using game::AutoplayPlanner;
using game::AutoplayScreen;
using game::AutoplayTargetId;
using Action = AutoplayDecision::Action;

// Turns a centre and a full size into corners: centre (3, 1.55) with size (0.6, 0.6) gives lo
// (2.7, 1.25) and hi (3.3, 1.85).
AutoplayBox around(Vec2 centre, Vec2 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }

// An enemy at x on the ground line y = 0: its body box and its two hit zones, as the content has them.
game::AutoplayEnemy enemy(AutoplayTargetId id, float x, bool standing = true) {
    // The head zone comes first and spans heights 1.25 to 1.85, slightly above the body box's top
    // at 1.8. The body zone spans 0.55 to 1.15, which leaves a gap of 0.1 between the two.
    return {id,
            standing,
            around({x, 0.9f}, {0.8f, 1.8f}),
            {around({x, 1.55f}, {0.6f, 0.6f}), around({x, 0.85f}, {0.6f, 0.6f})}};
}

// Solid boxes answering rays as the physics world does: the nearest entry, none for a ray starting inside.
struct Boxes final : game::AutoplayWalls {
    struct Solid {
        AutoplayBox box;
        bool mirror;
    };
    explicit Boxes(std::vector<Solid> s) : solids(std::move(s)) {}
    std::vector<Solid> solids;
    // Clips the ray against each box one axis at a time. The direction must have unit length,
    // because the ray parameter is compared with the length and returned as the distance.
    std::optional<game::AutoplayWallHit> firstAlong(Vec2 o, Vec2 d, float length) const override {
        std::optional<game::AutoplayWallHit> best;
        for (const Solid& s : solids) {
            // The part of the ray within the box so far, from t0 to t1. Starting from 0 and the
            // full length rules out boxes behind the origin or beyond the reach.
            float t0 = 0, t1 = length;
            bool inside = true;
            for (auto [from, dir, lo, hi] : {std::tuple{o.x, d.x, s.box.lo.x, s.box.hi.x},
                                             std::tuple{o.y, d.y, s.box.lo.y, s.box.hi.y}}) {
                // Both comparisons are strict, so a ray starting exactly on a face does not count
                // as inside and can hit at distance 0.
                inside = inside && from > lo && from < hi;
                if (std::fabs(dir) < 1e-9f) {
                    // A ray parallel to this axis and outside its range can't meet the box. The
                    // interval is made empty, and it stays empty because later axes can just raise
                    // t0 or lower t1.
                    if (from < lo || from > hi) t0 = t1 + 1;
                    continue;
                }
                float u = (lo - from) / dir, v = (hi - from) / dir;
                // A ray running toward lower coordinates meets the high face first, so the two
                // crossings are put in order.
                if (u > v) std::swap(u, v);
                t0 = std::max(t0, u);
                t1 = std::min(t1, v);
            }
            // For the crate below, a level ray from x = 0 enters at 2.75 and leaves at 3.25, so
            // the hit is at 2.75. On equal distances the earlier entry in the list wins.
            if (!inside && t0 <= t1 && (!best || t0 < best->distance))
                best = game::AutoplayWallHit{t0, s.mirror};
        }
        return best;
    }
};

TEST(AutoplayPlanner, WhatTheShotMeetsFirst) {
    const std::vector<Vec2> atHeadHeight{{0, 1.55f}, {12, 1.55f}};
    const Boxes crate{{{around({3, 1.5f}, {0.5f, 3}), false}}};
    const Boxes mirror{{{around({3, 1.5f}, {0.5f, 3}), true}}};
    // The ground's top is at 1.45, 0.1 below the line at 1.55; in the next world it is at 1.3,
    // 0.25 below. The two cases bracket how far the bullet's body reaches under its line.
    const Boxes groundJustBelow{{{{{1, 0}, {12, 1.45f}}, false}}};
    const Boxes groundFarBelow{{{{{1, 0}, {12, 1.3f}}, false}}};
    struct Case {
        std::string what;
        AutoplayScreen screen;
        std::vector<Vec2> path;
        AutoplayTargetId expected;
    };
    // Stores just the address of the walls, so the boxes above must outlive the screens built
    // here. Null stands for a screen without walls.
    auto with = [](std::vector<game::AutoplayEnemy> enemies, const game::AutoplayWalls* walls = nullptr,
                   std::vector<game::AutoplayGasBox> gas = {},
                   std::vector<game::AutoplaySwitch> levers = {}) {
        AutoplayScreen s;
        s.enemies = std::move(enemies);
        s.gasBoxes = std::move(gas);
        s.switches = std::move(levers);
        s.walls = walls;
        return s;
    };
    // The box spans x from 3.1 to 3.9. Its cases use a path ending at x = 4, short of the enemies'
    // zones, so a result of 9 can come from the gas box alone.
    const game::AutoplayGasBox gas{9, {3.5f, 1.6f}, {around({3.5f, 1.6f}, {0.8f, 0.8f})}};
    const game::AutoplaySwitch lever{7, false, {around({3, 2}, {0.4f, 0.4f})}};
    // An expected 0 means no target. In the bounce case the second leg falls from (8, 4) to (5,
    // 0.5) and enters enemy 2's head zone near x = 6.16; it ends before reaching enemy 1, although
    // that one stands nearer the gun.
    const Case cases[] = {
        {"level at head height: the nearer one", with({enemy(1, 3), enemy(2, 6)}), atHeadHeight, 1},
        {"over both heads", with({enemy(1, 3), enemy(2, 6)}), {{0, 4}, {12, 4}}, 0},
        {"a bounce: path order, not distance from the gun",
         with({enemy(1, 3), enemy(2, 6)}),
         {{0, 4}, {8, 4}, {5, 0.5f}},
         2},
        {"a fallen enemy is passed by", with({enemy(1, 3, false), enemy(2, 6)}), atHeadHeight, 2},
        {"a crate before the zone ends the shot", with({enemy(1, 6)}, &crate), atHeadHeight, 0},
        {"a mirror before the zone does not", with({enemy(1, 6)}, &mirror), atHeadHeight, 1},
        {"the bullet's body stops on ground the line only grazes", with({enemy(1, 6)}, &groundJustBelow),
         atHeadHeight, 0},
        {"ground well below the line lets it pass", with({enemy(1, 6)}, &groundFarBelow), atHeadHeight, 1},
        {"a line grazing a zone's edge is no hit", with({enemy(1, 6)}), {{0, 1.84f}, {12, 1.84f}}, 0},
        {"a gas box beside a standing enemy", with({enemy(1, 5)}, nullptr, {gas}), {{0, 1.6f}, {4, 1.6f}}, 9},
        {"a gas box with the enemy far beyond the blast",
         with({enemy(1, 20)}, nullptr, {gas}),
         {{0, 1.6f}, {4, 1.6f}},
         0},
        {"a gas box beside a fallen enemy",
         with({enemy(1, 5, false)}, nullptr, {gas}),
         {{0, 1.6f}, {4, 1.6f}},
         0},
        {"an unused switch", with({}, nullptr, {}, {lever}), {{0, 2}, {12, 2}}, 7},
        {"a used switch", with({}, nullptr, {}, {{7, true, lever.shapes}}), {{0, 2}, {12, 2}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoplayPlanner::firstTarget(c.screen, c.path), c.expected) << c.what;
}

TEST(AutoplayPlanner, TheBulletLeavesFromTheMuzzleParallelToTheSight) {
    const std::vector<Vec2> sight{{0, 3}, {4, 3}, {8, 0}};
    // The first stretch is shifted by muzzle minus sight start, here (0.5, -1.5), which takes (4,
    // 3) to (4.5, 1.5). The last point stays where the sight drew it.
    EXPECT_EQ(AutoplayPlanner::shotPath(sight, Vec2{0.5f, 1.5f}),
              (std::vector<Vec2>{{0.5f, 1.5f}, {4.5f, 1.5f}, {8, 0}}));
    EXPECT_EQ(AutoplayPlanner::shotPath(sight, std::nullopt), sight);
    // The sight from the pivot passes over the head; the shot from the muzzle below it does not.
    AutoplayScreen screen;
    // Height 2.2 clears the head zone's top at 1.85. With the muzzle set, the shot runs at 1.55,
    // through the middle of that zone.
    screen.sight = {{0, 2.2f}, {12, 2.2f}};
    screen.enemies = {enemy(1, 6)};
    AutoplayPlanner planner;
    EXPECT_EQ(planner.decide(screen).action, Action::WAIT);
    screen.muzzle = Vec2{0.3f, 1.55f};
    EXPECT_EQ(planner.decide(screen).action, Action::TAP);
}

TEST(AutoplayPlanner, PanelsFirstThenTheHomeMenuThenTheSight) {
    AutoplayScreen screen;
    screen.sight = {{0, 1.55f}, {12, 1.55f}};
    screen.enemies = {enemy(1, 6)};
    // Everything competes at once here: a panel, the home menu and an enemy on the sight. Clearing
    // one flag at a time shows which comes next.
    screen.homeMenu = screen.winPanel = true;
    AutoplayPlanner planner;
    AutoplayDecision d = planner.decide(screen);
    EXPECT_EQ(d.action, Action::PRESS);
    EXPECT_EQ(d.panel, AutoplayPanel::WIN_GAME);
    EXPECT_EQ(d.operation, "restart");
    screen.winPanel = false;
    screen.losePanel = true;
    d = planner.decide(screen);
    EXPECT_EQ(d.panel, AutoplayPanel::LOSE_GAME);
    EXPECT_EQ(d.operation, "restart");
    screen.losePanel = false;
    d = planner.decide(screen);
    EXPECT_EQ(d.panel, AutoplayPanel::HOME_MENU);
    EXPECT_EQ(d.operation, "startGame");
    screen.homeMenu = false;
    d = planner.decide(screen);
    EXPECT_EQ(d.action, Action::TAP);
    EXPECT_EQ(d.target, 1u);
    // A single point makes no line to follow. The bullet count hasn't changed since the tap, so
    // the wait comes from the sight and not from a shot in flight.
    screen.sight.resize(1);
    EXPECT_EQ(planner.decide(screen).action, Action::WAIT) << "no sight drawn";
}

TEST(AutoplayPlanner, AShotInFlightIsGivenItsTimeARefusedTapIsTriedAgain) {
    AutoplayScreen screen;
    screen.sight = {{0, 1.55f}, {12, 1.55f}};
    screen.enemies = {enemy(1, 3), enemy(2, 6)};
    AutoplayPlanner planner;
    // The planner remembers taps and bullet counts between calls, so the steps below depend on
    // their order and on time moving forward.
    auto at = [&](double time, int bullets) {
        screen.time = time;
        screen.bulletsShown = bullets;
        return planner.decide(screen);
    };
    // The flight is counted from 1.04, when the bullet count is first seen to drop from 5 to 4,
    // and not from the tap at 1.02.
    const double landed = 1.04 + AutoplayPlanner::kShotFlight;
    EXPECT_EQ(at(1.0, 5).action, Action::TAP);
    EXPECT_EQ(at(1.02, 5).action, Action::TAP) << "the gun was not ready: no bullet left, so again";
    EXPECT_EQ(at(1.04, 4).action, Action::WAIT) << "the shot left: its target is left to it";
    // Both enemies stand on the same level line, so with the nearer one down the sight meets enemy
    // 2 first.
    screen.enemies[0].standing = false;
    AutoplayDecision other = at(1.2, 4);
    EXPECT_EQ(other.action, Action::TAP) << "another target first along the sight meanwhile";
    EXPECT_EQ(other.target, 2u);
    // Enemy 1 is first on the line again and its shot still counts. The tap at enemy 2 used no
    // bullet, as the count stays at 4.
    screen.enemies[0].standing = true;
    EXPECT_EQ(at(landed - 0.01, 4).action, Action::WAIT) << "still in flight";
    AutoplayDecision again = at(landed, 4);
    EXPECT_EQ(again.action, Action::TAP) << "it still stands once the flight is over";
    EXPECT_EQ(again.target, 1u);
}

}  // namespace
