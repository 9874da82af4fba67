// Follows the player's camera anchor with critically damped motion, after every other per-frame step, and
// jolts the view on request (`shake`) without moving anything but the view.
#pragma once

#include <cmath>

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

    /// Jolts the view by up to `strength` world units, fading to nothing over `seconds` of real time (so a
    /// hit-stop or slow motion does not hold it). A weaker shake while a stronger one runs is absorbed by
    /// it; a stronger one takes over. The jolt sits on top of the follow and is gone when it ends. Zero
    /// does nothing; a negative or non-finite value is refused with an error.
    void shake(float strength, float seconds);
    /// How far the view is jolted away from where the follow puts it this frame.
    engine::Vec2 shakeOffset() const { return shakeOffset_; }

    /// Makes the class loadable from content as "SmoothCamera".
    static void registerType();

  private:
    /// Moves the jolt on by `dt` seconds of real time and returns the new offset.
    engine::Vec2 advanceShake(float dt);

    /// Where the follow alone put the view last frame, and where the view was placed on top of it: a view
    /// moved from outside since (a level's assembly, a tool) is taken as the new start of the follow.
    engine::Vec3 base_;
    engine::Vec3 placed_{std::nanf(""), 0, 0};
    float shakeStrength_ = 0;
    float shakeSeconds_ = 0;
    float shakeElapsed_ = 0;
    engine::Vec2 shakeOffset_;
};

}  // namespace game
