// The built-in player's hands for the tool: each frame it lets go of last frame's press, or reads what the
// screen shows (game::AutoplayView), asks the built-in player's planner (game::AutoplayPlanner) and taps when
// it says so, as the application's driver of the same planner does. The tool starts the run itself, so menu
// presses are not needed here; a tap lands in the middle of the screen, which the tool's engine leaves to
// the game (it has no UI system to take it).
#pragma once

#include "engine/core/System.h"
#include "engine/input/Input.h"
#include "game/autoplay/AutoplayPlanner.h"
#include "game/autoplay/AutoplayView.h"

namespace sweeps {

class Hands : public engine::System {
  public:
    /// Before input reads this frame's events, so a tap decided now counts in this frame.
    static constexpr int kOrder = engine::Input::kOrder - 100;
    int order() const override { return kOrder; }

    /// Stage 1: releases last frame's press, or taps when the planner decides to.
    void beginFrame(engine::Engine& engine) override;

  private:
    game::AutoplayView view_;
    game::AutoplayPlanner planner_;
    bool releasePending_ = false;
};

}  // namespace sweeps
