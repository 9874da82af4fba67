/*
 * Decides frame by frame whether to tap, carrying at most one planned tap from call to call.
 * decide() lets panel presses go first, then cuts the screen down to what is in view, asks
 * AutoplayPlanner what the shot would meet, and plans a tap, waits for it or makes it. A plan is
 * made on one call and carried out on a later one, so it depends on decide() being called again as
 * the screen's clocks advance.
 */
#include "game/autoplay/HumanPlanner.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec2;

namespace {

// Boxes that only touch at an edge count as overlapping.
bool overlaps(const AutoplayBox& a, const AutoplayBox& b) {
    return a.lo.x <= b.hi.x && a.hi.x >= b.lo.x && a.lo.y <= b.hi.y && a.hi.y >= b.lo.y;
}

// An empty list gives false, so a target without shapes is dropped as unseen.
bool anyShows(const std::vector<AutoplayBox>& shapes, const AutoplayBox& view) {
    return std::any_of(shapes.begin(), shapes.end(), [&](const AutoplayBox& s) { return overlaps(s, view); });
}

}  // namespace

float HumanPlanner::missChance(float degrees) {
    // Written as a negation so that NaN ends here too, along with zero and negative widths, before
    // the division.
    if (!(degrees > 0)) return kMissMost;
    // At 4 degrees the narrowing is 0.5 and the chance 0.15 * 0.25 = 0.0375; at 1 degree it is 2
    // and the chance 0.6, exactly the cap, which holds for anything narrower.
    float narrowing = kNarrowDegrees / degrees;
    return std::min(kMissMost, kMissAtNarrow * narrowing * narrowing);
}

float HumanPlanner::angularWidth(Vec2 eye, const AutoplayBox& box) {
    if (eye.x >= box.lo.x && eye.x <= box.hi.x && eye.y >= box.lo.y && eye.y <= box.hi.y) return 180.0f;
    Vec2 centre = (box.lo + box.hi) * 0.5f, towards = centre - eye;
    float low = 0, high = 0;
    // Which corners are outermost depends on where the eye stands, so all four are measured. From
    // (0, 0), the box (4, -1) to (6, 1) has its near corners at about 14 degrees either side, so
    // it spans about 28.
    for (Vec2 corner : {box.lo, box.hi, Vec2{box.lo.x, box.hi.y}, Vec2{box.hi.x, box.lo.y}}) {
        Vec2 v = corner - eye;
        // The corner's angle from the line to the centre: never more than a half turn either way.
        float a = std::atan2(towards.x * v.y - towards.y * v.x, towards.x * v.x + towards.y * v.y);
        low = std::min(low, a);
        high = std::max(high, a);
    }
    return (high - low) * engine::kRadToDeg;
}

void HumanPlanner::keepInView(AutoplayScreen& screen) {
    if (!screen.view) {
        screen.enemies.clear();
        screen.gasBoxes.clear();
        screen.switches.clear();
        return;
    }
    const AutoplayBox& view = *screen.view;
    std::erase_if(screen.enemies, [&](const AutoplayEnemy& e) { return !anyShows(e.zones, view); });
    std::erase_if(screen.gasBoxes, [&](const AutoplayGasBox& g) { return !anyShows(g.shapes, view); });
    std::erase_if(screen.switches, [&](const AutoplaySwitch& s) { return !anyShows(s.shapes, view); });
}

double HumanPlanner::reactionTime() {
    // Returns before drawing, so a pace without spread uses up no random numbers here.
    if (pace_.spread <= 0) return pace_.reaction;
    // A normal draw (Box-Muller) from two uniform ones; 1 - u keeps the logarithm's argument above 0.
    double u = 1.0 - static_cast<double>(random_.value()), v = static_cast<double>(random_.value());
    double z = std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * static_cast<double>(engine::kPi) * v);
    // With the default pace, z = 2 gives 0.41 s, while z = -2 gives 0.09 s and is raised to 0.1.
    return std::clamp(pace_.reaction + pace_.spread * z, kReactionQuickest, kReactionSlowest);
}

AutoplayDecision HumanPlanner::decide(const AutoplayScreen& screen) {
    if (auto pressed = AutoplayPlanner::press(screen)) {
        planned_ = false;
        return *pressed;
    }
    AutoplayDecision d;
    if (screen.sight.size() < 2) {
        planned_ = false;
        return d;
    }
    // Works on a copy because the shot watch below still gets the whole screen, including targets
    // outside the view.
    seen_ = screen;
    keepInView(seen_);
    std::optional<AutoplayHit> hit =
        AutoplayPlanner::firstHit(seen_, AutoplayPlanner::shotPath(screen.sight, screen.muzzle));
    AutoplayTargetId target = hit ? hit->target : 0;
    // look() stands first in the condition so that it runs on every frame that gets this far,
    // whatever the sight is on.
    if (watch_.look(screen, AutoplayPlanner::kShotFlight) == AutoplayShotWatch::Tap::REFUSED &&
        target == watch_.last()) {
        // Nothing fired (the gun was not ready yet) and the sight is still on it: tap again.
        planned_ = true;
        aim_ = target;
        tapAt_ = screen.realTime + kTapAgain;
        late_ = false;
    }
    if (!planned_) {
        if (!target || watch_.inFlight(target, screen.time)) return d;
        planned_ = true;
        aim_ = target;
        tapAt_ = screen.realTime + reactionTime();
        // `hit` is set here, since a non-zero target came from it. The slip is drawn once per
        // plan, after the reaction; keeping that order is what lets a seed replay a run.
        late_ = pace_.slips && random_.value() < missChance(angularWidth(hit->from, hit->shape));
        return d;
    }
    // A plan made at 10.0 with a reaction of 0.25 taps from 10.25 on. If it is late and the sight
    // still rests on aim_ then, it waits until the sight meets something else or nothing.
    if (screen.realTime < tapAt_ || (late_ && target == aim_)) return d;
    planned_ = false;
    // The tap is booked on the target it was planned for, even if the sight has since moved off
    // it.
    watch_.tapped(aim_, screen);
    d.action = AutoplayDecision::Action::TAP;
    d.target = aim_;
    return d;
}

}  // namespace game
