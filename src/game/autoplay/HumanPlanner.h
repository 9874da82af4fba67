// The built-in player as a person plays: the same judgement of what the shot along the sight meets as
// AutoplayPlanner's, with a person's limits. It sees only what the screen shows (a target wholly outside the
// camera's view is not there for it); it taps a reaction time after the sight comes onto a target, in real
// time, whatever the sight has done meanwhile; and now and then it taps a moment too late, the more often
// the narrower the target looks from where the shot comes. Its reactions and slips are drawn from its own
// seed, so a seed replays a run, and they leave the game's own random draws alone.
#pragma once

#include <cstdint>

#include "engine/core/Random.h"
#include "game/autoplay/AutoplayPlanner.h"

namespace game {

class HumanPlanner {
  public:
    /// A person's reaction to the sight coming onto a target, real seconds: the mean and the spread
    /// (standard deviation) of a normal draw, held between the quickest and the slowest.
    static constexpr double kReactionMean = 0.25, kReactionSpread = 0.08;
    static constexpr double kReactionQuickest = 0.1, kReactionSlowest = 0.5;
    /// A target this many degrees wide, seen from where the shot comes, is missed this often; the chance
    /// grows with the square of the narrowing, up to kMissMost.
    static constexpr float kNarrowDegrees = 2.0f;
    static constexpr float kMissAtNarrow = 0.15f;
    static constexpr float kMissMost = 0.6f;
    /// Real seconds between taps when a tap did not fire (the gun not ready yet): a person taps again and
    /// again while the sight stays on the target.
    static constexpr double kTapAgain = 0.1;

    /// How the person plays: a reaction drawn around `reaction` with the spread `spread` (a spread of 0
    /// reacts always alike, within no bounds), and late on narrow targets or never.
    struct Pace {
        double reaction = kReactionMean;
        double spread = kReactionSpread;
        bool slips = true;
    };

    explicit HumanPlanner(std::uint64_t seed) : HumanPlanner(seed, Pace{}) {}
    HumanPlanner(std::uint64_t seed, Pace pace) : random_(seed), pace_(pace) {}

    /// This frame's decision. Panels and the home menu as AutoplayPlanner presses them. With the sight drawn:
    /// the first frame the shot meets a target on screen (not one whose shot is still in flight), a tap is
    /// planned a reaction time later, and made then; a planned miss waits on past that until the sight has
    /// left the target. A tap that did not fire (the gun not ready) is made again kTapAgain later while the
    /// sight stays on its target; a target still standing after its shot's flight is reacted to afresh. A
    /// stretch's end drops the plan.
    AutoplayDecision decide(const AutoplayScreen& screen);

    /// The chance that a shot at a target `degrees` wide is mistimed: kMissAtNarrow at kNarrowDegrees,
    /// growing with the square of the narrowing, at most kMissMost.
    static float missChance(float degrees);

    /// Degrees that `box` spans seen from `eye`.
    static float angularWidth(engine::Vec2 eye, const AutoplayBox& box);

    /// `screen`'s targets that a person sees: those with a shape inside its view (none without a view).
    static void keepInView(AutoplayScreen& screen);

  private:
    double reactionTime();

    engine::Random random_;
    Pace pace_;
    /// What a person sees this frame: the screen less what lies outside the view.
    AutoplayScreen seen_;
    /// The tap planned: its target, when it comes (real seconds), and whether it comes too late.
    bool planned_ = false;
    AutoplayTargetId aim_ = 0;
    double tapAt_ = 0;
    bool late_ = false;
    AutoplayShotWatch watch_;
};

}  // namespace game
