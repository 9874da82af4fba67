// Follows the player's camera anchor with critically damped motion, after every other per-frame step.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace game {

class GameController;

class SmoothCamera : public engine::Component {
  public:
    /// World depth the camera keeps while following.
    static constexpr float kDepth = -10.0f;

    /// The camera follows the player; assembly switches it off, `startGame` on.
    bool canFollow = false;
    /// State of the damped motion, world units per second, carried between frames.
    engine::Vec3 velocity;
    /// Roughly the seconds of game time the camera takes to catch up with the anchor.
    float smoothTime = 0.3f;
    /// The scene controller, found through the entity tagged "GameController" when created.
    engine::Ref<GameController> gameController;

    void awake() override;
    void lateUpdate() override;

    /// Makes the class loadable from content as "SmoothCamera".
    static void registerType();
};

}  // namespace game
