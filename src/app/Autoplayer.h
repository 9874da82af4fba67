// The built-in player's hands: each frame it reads what the screen shows (game::AutoplayView), asks the
// planner what a careful player would do (game::AutoplayPlanner), or one that plays as a person does
// (game::HumanPlanner), and does it with the input a person has: a press on a menu or panel button where it
// shows, or a tap on a spot of the screen the UI leaves to the game. It holds no rule of play.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/input/Input.h"
#include "game/autoplay/AutoplayPlanner.h"
#include "game/autoplay/AutoplayView.h"
#include "game/autoplay/HumanPlanner.h"

namespace engine {
class Entity;
}  // namespace engine

namespace app {

/// Which planner plays.
enum class AutoplayMode { PERFECT, HUMAN };

class Autoplayer : public engine::System {
  public:
    /// `seed` draws the human planner's reactions and slips; the perfect one draws nothing.
    explicit Autoplayer(AutoplayMode mode = AutoplayMode::PERFECT, std::uint64_t seed = 1) {
        if (mode == AutoplayMode::HUMAN) human_.emplace(seed);
    }

    /// Before input reads this frame's events, so a press decided now counts in this frame.
    static constexpr int kOrder = engine::Input::kOrder - 100;
    int order() const override { return kOrder; }

    /// Frames to wait after pressing a menu or panel button before pressing another one: enough for the
    /// press to be released and the screen to change.
    static constexpr int kButtonPause = 10;

    /// Stage 1: releases last frame's press, then does what the planner decides.
    void beginFrame(engine::Engine& engine) override;

  private:
    bool pressButton(engine::Engine& engine, engine::Input& input, engine::Entity* panel,
                     std::string_view operation);
    void tap(engine::Engine& engine, engine::Input& input);

    game::AutoplayView view_;
    game::AutoplayPlanner planner_;
    std::optional<game::HumanPlanner> human_;
    bool releasePending_ = false;
    engine::Vec2 releaseAt_;
    int buttonPause_ = 0;
};

}  // namespace app
