// The built-in player's hands for the tool: each frame it lets go of last frame's press, or reads what the
// screen shows (game::AutoplayView), asks the built-in player's planner (game::AutoplayPlanner), or the
// person's (game::HumanPlanner) with a reaction time of its own and no slips, and taps when it says so, as
// the application's driver of the same planners does. The tool starts the run itself, so menu
// presses are not needed here; a tap lands in the middle of the screen, which the tool's engine leaves to
// the game (it has no UI system to take it).
#pragma once

#include <optional>

#include "engine/core/System.h"
#include "engine/input/Input.h"
#include "game/autoplay/AutoplayPlanner.h"
#include "game/autoplay/AutoplayView.h"
#include "game/autoplay/HumanPlanner.h"

namespace sweeps {

class Hands : public engine::System {
  public:
    /// Before input reads this frame's events, so a tap decided now counts in this frame.
    static constexpr int kOrder = engine::Input::kOrder - 100;
    int order() const override { return kOrder; }

    /// Stage 1: releases last frame's press, or taps when the planner decides to.
    void beginFrame(engine::Engine& engine) override;

    /// From here on, a person who taps `seconds` of real time after the sight comes onto a target, always
    /// alike; 0: the built-in player, at once.
    void react(double seconds);

  private:
    game::AutoplayView view_;
    game::AutoplayPlanner planner_;
    std::optional<game::HumanPlanner> human_;
    bool releasePending_ = false;
};

}  // namespace sweeps
