// What the built-in player sees, read from the scene: the screens that show, the aim line as drawn, the
// gun's muzzle, the enemies, gas boxes and switches with their shapes, the ammunition strip, the clocks, the
// part of the world the camera shows, and the level's solid things through the physics world. It judges nothing: AutoplayPlanner does.
//
// A new scene is looked over once, the first time it is read (its scene controller, player, aim line and
// switches; hazards are placed with the level). The targets are read only while the aim line is drawn; the
// screens and the strip only from a scene controller (without one, none shows and the strip reads 0).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/autoplay/AutoplayPlanner.h"

namespace engine {
class Engine;
class Entity;
class PolylineRenderer;
}  // namespace engine

namespace game {

class GameController;
class PlayerController;
class SwitchTrigger;

class AutoplayView {
  public:
    AutoplayView() = default;
    AutoplayView(const AutoplayView&) = delete;
    AutoplayView& operator=(const AutoplayView&) = delete;

    /// This frame's screen; valid until the next read. Its walls ask `engine`'s physics world, so use it
    /// within the frame it was read in.
    const AutoplayScreen& read(engine::Engine& engine);

    /// The showing screen's root for `panel`, to find the button to press on it; null when it does not show.
    engine::Entity* panel(AutoplayPanel panel) const;

    /// The entity a target's name stands for; null once it is gone.
    engine::Entity* target(AutoplayTargetId id) const;

  private:
    /// Answers from the physics world: the nearest collider on the level's layer, a mirror by its tag.
    class Walls final : public AutoplayWalls {
      public:
        std::optional<AutoplayWallHit> firstAlong(engine::Vec2 origin, engine::Vec2 direction,
                                                  float length) const override;
        engine::PhysicsSystem* physics = nullptr;
        engine::LayerMask solid{};
    };

    void lookAround(engine::Engine& engine);
    void readTargets(engine::Engine& engine);
    AutoplayTargetId idOf(engine::Entity& entity);

    engine::Ref<GameController> controller_;
    engine::Ref<PlayerController> player_;
    engine::Ref<engine::PolylineRenderer> line_;
    std::vector<engine::Ref<SwitchTrigger>> switches_;
    /// The living targets named so far, with their names (which count on and are never given twice).
    std::vector<std::pair<engine::Ref<engine::Entity>, AutoplayTargetId>> named_;
    AutoplayTargetId lastId_ = 0;
    Walls walls_;
    AutoplayScreen screen_;
};

}  // namespace game
