/*
 * Each frame turns the visible screen into one decision: press a menu button, tap, or wait.
 * Buttons are settled first; otherwise the drawn line is moved to the muzzle and followed leg by
 * leg, each leg cut at the first wall and then tested against shrunken target boxes. The geometry
 * is stateless; what carries over between frames is the watch, which compares the bullet count
 * with the one at the last tap. So the watch has to look at the strip before a new tap is recorded
 * over the old one.
 */
#include "game/autoplay/AutoplayPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

using engine::Vec2;

namespace {

// Where along the segment a→b (0..1) it enters the box; none when it misses.
std::optional<float> segmentEntersBox(Vec2 a, Vec2 b, const AutoplayBox& box) {
    float t0 = 0.0f, t1 = 1.0f;
    const float from[2] = {a.x, a.y}, delta[2] = {b.x - a.x, b.y - a.y}, low[2] = {box.lo.x, box.lo.y},
                high[2] = {box.hi.x, box.hi.y};
    for (int axis = 0; axis < 2; ++axis) {
        // An axis with almost no movement would divide by about zero; there the start must already
        // lie between the box's sides.
        if (std::fabs(delta[axis]) < 1e-9f) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) return std::nullopt;
            continue;
        }
        // Fractions of the segment at which it crosses the two sides. From x = 0 to 10 with sides
        // at 4 and 6 they are 0.4 and 0.6; travelling the other way they come out reversed, hence
        // the swap.
        float u = (low[axis] - from[axis]) / delta[axis];
        float v = (high[axis] - from[axis]) / delta[axis];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return std::nullopt;
    }
    // Stays 0 when the segment starts inside the box.
    return t0;
}

struct Shape {
    AutoplayTargetId target;
    AutoplayBox box;
};

void addShapes(std::vector<Shape>& out, AutoplayTargetId target, const std::vector<AutoplayBox>& boxes) {
    for (const AutoplayBox& b : boxes) {
        // Aim at the inner part only, and at the middle half of a thin one.
        Vec2 margin{std::min(AutoplayPlanner::kEdgeMargin, (b.hi.x - b.lo.x) * 0.25f),
                    std::min(AutoplayPlanner::kEdgeMargin, (b.hi.y - b.lo.y) * 0.25f)};
        // A box 0.2 wide loses 0.05 on each side; from a width of 0.4 up it loses the full 0.1.
        // This smaller box is also the one a hit reports.
        out.push_back({target, {b.lo + margin, b.hi - margin}});
    }
}

// Measured to the nearest point of the enemy's body, wherever its origin sits.
bool beside(Vec2 p, const AutoplayBox& body) {
    // Each term is 0 while the point is within the body's span on that axis, so a point inside the
    // body is at distance 0.
    float dx = std::max({body.lo.x - p.x, 0.0f, p.x - body.hi.x}),
          dy = std::max({body.lo.y - p.y, 0.0f, p.y - body.hi.y});
    return std::hypot(dx, dy) <= AutoplayPlanner::kGasBoxReach;
}

}  // namespace

AutoplayTargetId AutoplayPlanner::firstTarget(const AutoplayScreen& screen, const std::vector<Vec2>& path) {
    std::optional<AutoplayHit> hit = firstHit(screen, path);
    return hit ? hit->target : 0;
}

std::optional<AutoplayHit> AutoplayPlanner::firstHit(const AutoplayScreen& screen,
                                                     const std::vector<Vec2>& path) {
    std::vector<Shape> shapes;
    for (const AutoplayEnemy& enemy : screen.enemies)
        if (enemy.standing) addShapes(shapes, enemy.id, enemy.zones);
    for (const AutoplayGasBox& box : screen.gasBoxes)
        if (std::any_of(screen.enemies.begin(), screen.enemies.end(),
                        [&](const AutoplayEnemy& e) { return e.standing && beside(box.position, e.body); }))
            addShapes(shapes, box.id, box.shapes);
    for (const AutoplaySwitch& lever : screen.switches)
        if (!lever.used) addShapes(shapes, lever.id, lever.shapes);
    if (shapes.empty()) return std::nullopt;

    // The line drawn from the pivot ends at the first solid thing on its way, but the bullet leaves from the
    // muzzle beside it and has a body: it may meet ground, walls and crates that the line passes by.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        Vec2 a = path[i], b = path[i + 1];
        bool blocked = false;
        Vec2 along = b - a;
        float length = along.length();
        // A leg of zero length has no direction to divide out, so it skips the wall check.
        if (screen.walls && length > 0) {
            // The bullet has a body: it also stops on ground it only grazes.
            Vec2 dir = along * (1.0f / length), side{-dir.y * kBulletClearance, dir.x * kBulletClearance};
            float stop = length;
            // Three parallel rays, the centre and both flanks; the shortest non-mirror distance
            // wins. With 7, 4 and no hit on a leg of 10, the leg ends at 4.
            for (Vec2 shift : {Vec2{}, side, -side}) {
                auto wall = screen.walls->firstAlong(a + shift, dir, length);
                if (wall && !wall->mirror && wall->distance < stop) {
                    stop = wall->distance;
                    blocked = true;
                }
            }
            b = a + dir * stop;
        }
        const Shape* best = nullptr;
        float bestT = std::numeric_limits<float>::max();
        for (const Shape& s : shapes) {
            auto t = segmentEntersBox(a, b, s.box);
            // The strict comparison leaves a tie with the shape added earlier: enemies, then gas
            // boxes, then switches.
            if (t && *t < bestT) {
                bestT = *t;
                best = &s;
            }
        }
        if (best) return AutoplayHit{best->target, best->box, a};
        // Nothing was met before the wall, so later legs are never reached.
        if (blocked) return std::nullopt;
    }
    return std::nullopt;
}

std::vector<Vec2> AutoplayPlanner::shotPath(const std::vector<Vec2>& sight, std::optional<Vec2> muzzle) {
    std::vector<Vec2> path = sight;
    if (!muzzle || path.size() < 2) return path;
    Vec2 offset = *muzzle - path[0];
    path[0] = path[0] + offset;
    // The second point moves too, which keeps the first leg parallel to the drawn one; later
    // points stay where they were drawn.
    path[1] = path[1] + offset;
    return path;
}

AutoplayShotWatch::Tap AutoplayShotWatch::look(const AutoplayScreen& screen, double flight) {
    if (!checkShot_) return Tap::NONE;
    checkShot_ = false;
    // If 5 bullets showed at the tap, 5 now means refused and 4 means fired. A refusal leaves the
    // earlier flight record untouched.
    if (screen.bulletsShown >= bulletsBeforeTap_) return Tap::REFUSED;
    flying_ = tapped_;
    flyingUntil_ = screen.time + flight;
    return Tap::FIRED;
}

void AutoplayShotWatch::tapped(AutoplayTargetId target, const AutoplayScreen& screen) {
    tapped_ = target;
    bulletsBeforeTap_ = screen.bulletsShown;
    checkShot_ = true;
}

std::optional<AutoplayDecision> AutoplayPlanner::press(const AutoplayScreen& screen) {
    auto on = [](AutoplayPanel panel, std::string_view operation) {
        AutoplayDecision d;
        d.action = AutoplayDecision::Action::PRESS;
        d.panel = panel;
        d.operation = operation;
        return d;
    };
    if (screen.winPanel) return on(AutoplayPanel::WIN_GAME, "restart");
    if (screen.losePanel) return on(AutoplayPanel::LOSE_GAME, "restart");
    if (screen.homeMenu) return on(AutoplayPanel::HOME_MENU, "startGame");
    return std::nullopt;
}

AutoplayDecision AutoplayPlanner::decide(const AutoplayScreen& screen) {
    if (auto pressed = press(screen)) return *pressed;
    AutoplayDecision d;
    if (screen.sight.size() < 2) return d;

    watch_.look(screen, kShotFlight);
    AutoplayTargetId target = firstTarget(screen, shotPath(screen.sight, screen.muzzle));
    // The hold covers just the target of the last confirmed shot; a different target may be tapped
    // meanwhile.
    if (!target || watch_.inFlight(target, screen.time)) return d;
    watch_.tapped(target, screen);
    d.action = AutoplayDecision::Action::TAP;
    d.target = target;
    return d;
}

}  // namespace game
