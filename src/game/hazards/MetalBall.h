// A metal-ball contraption: holds its ball still in the air (kinematic) until a switch releases it; then
// the ball falls under gravity and crushes the ordinary enemies it lands on.
//
// Lifecycle: held (`isActive` false) → released (dynamic); it never resets.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace game {

class MetalBall : public engine::Component {
  public:
    /// The ball: an entity with a rigid body and a collider (and a MetalBallCollideCheck).
    engine::Ref<engine::Entity> mBall;
    /// The ball has been released.
    bool isActive = false;

    /// Lets the ball fall; a second call does nothing.
    void activeMetalBall();

    /// Holds the ball where it was placed.
    void start() override;

    /// Makes the class loadable from content as "MetalBall".
    static void registerType();
};

}  // namespace game
