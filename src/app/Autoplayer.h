// The built-in player: it looks at the screen as a person does — the menus, the outcome panels, the
// enemies, gas boxes and switches, and the aim line as drawn — and presses what a careful player would.
// It starts each level from the home menu, taps while the drawn shot (with its ricochets) runs into a
// living enemy's hit zone, a gas box beside a living enemy, or an unused switch, waits otherwise,
// continues after a win and retries after a loss. It reads no hidden state: not the seed, not the level
// ahead of what the aim line shows.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/input/Input.h"

namespace engine {
class Entity;
class PolylineRenderer;
}  // namespace engine

namespace game {
class GameController;
class PlayerController;
class SwitchTrigger;
}  // namespace game

namespace app {

class Autoplayer : public engine::System {
  public:
    /// Before input reads this frame's events, so a press decided now counts in this frame.
    static constexpr int kOrder = engine::Input::kOrder - 100;
    int order() const override { return kOrder; }

    /// How far from a living enemy's body a gas box still counts as beside it, world units: the content's
    /// blast (radius 1.3, half a unit below the box) reaches about this far.
    static constexpr float kGasBoxReach = 1.5f;
    /// Game seconds a shot is given to reach its target before the target is shot at again: the longest
    /// drawn path, 12 world units, at the bullets' speed of 30 units per second, with some margin.
    static constexpr double kShotFlight = 0.5;
    /// Frames to wait after pressing a menu or panel button before pressing another one: enough for the
    /// press to be released and the screen to change.
    static constexpr int kButtonPause = 10;

    /// Stage 1: releases last frame's press, then decides whether to press anything.
    void beginFrame(engine::Engine& engine) override;

    /// Looks a newly shown scene over: the controller, the player, the aim line and the switches (hazards
    /// are placed with the level). Runs by itself when a scene shows; tests call it after building theirs.
    void lookAround(engine::Engine& engine);

    /// What a shot along `points` (an aim line as drawn, world positions in path order) meets first among
    /// the targets on screen: a living enemy (the root tagged "Enemy"), a gas box or a switch; null when
    /// it meets none of them.
    engine::Entity* firstTarget(engine::Engine& engine, const std::vector<engine::Vec3>& points) const;

    /// The path the bullet itself takes: the drawn `line` with its first segment moved from the aim pivot
    /// to the gun's muzzle (the line is drawn from the pivot, the bullet leaves from the muzzle).
    std::vector<engine::Vec3> shotPath(const std::vector<engine::Vec3>& line) const;

  private:
    bool pressButton(engine::Engine& engine, engine::Input& input, engine::Entity* panel,
                     std::string_view operation);
    void tap(engine::Engine& engine, engine::Input& input);

    engine::Ref<game::GameController> controller_;
    engine::Ref<game::PlayerController> player_;
    engine::Ref<engine::PolylineRenderer> line_;
    std::vector<engine::Ref<game::SwitchTrigger>> switches_;
    bool releasePending_ = false;
    engine::Vec2 releaseAt_;
    int buttonPause_ = 0;
    /// What the last tap aimed at, and the bullets on the strip before it.
    engine::Ref<engine::Entity> tapped_;
    int bulletsBeforeTap_ = 0;
    /// The last tap's effect on the strip is still to be looked at.
    bool checkShot_ = false;
    /// The target of the shot in flight, and until when (game seconds) it is left to that shot.
    engine::Ref<engine::Entity> flying_;
    double flyingUntil_ = 0;
};

}  // namespace app
