// The blast area of an exploded gas box: for 0.2 s of game time it kills the ordinary enemies inside it and
// lights the fuse of every gas box inside it. Bosses are never hurt by it.
#pragma once

#include "engine/core/Component.h"

namespace game {

class Explosion : public engine::Component {
  public:
    /// Game seconds the blast area acts before it is removed.
    static constexpr float kLifetime = 0.2f;

    /// Schedules the blast area's own removal.
    void start() override;
    /// An ordinary enemy (tag "Enemy" with Enemy1) is killed; a gas box (tag "GasBox") starts its fuse.
    void onTriggerEnter(engine::Collider& other) override;

    /// Makes the class loadable from content as "Explosion".
    static void registerType();
};

}  // namespace game
