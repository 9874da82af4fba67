// The falling ball's contact check: every ordinary enemy the ball touches is crushed.
#pragma once

#include "engine/core/Component.h"

namespace game {

class MetalBallCollideCheck : public engine::Component {
  public:
    /// A touched entity tagged "Enemy" with Enemy1 is hit by the ball; anything else is ignored.
    void onCollisionStart(const engine::Collision& collision) override;

    /// Makes the class loadable from content as "MetalBallCollideCheck".
    static void registerType();
};

}  // namespace game
