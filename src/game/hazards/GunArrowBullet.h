// An arrow gun's arrow: rests in the gun until fired, then flies straight for half a second, passing
// through everything and killing each ordinary enemy that its 1-unit look-ahead meets.
//
// Lifecycle: resting (`isShoot` false) → flying (ray and move each frame) → removed 0.5 s after firing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

class GunArrowBullet : public engine::Component {
  public:
    /// Length of the look-ahead ray, world units.
    static constexpr float kLookAhead = 1.0f;
    /// Game seconds from firing to removal.
    static constexpr float kLifetime = 0.5f;

    /// Layers the look-ahead can hit.
    engine::LayerMask collideLayer;
    /// Direction of the look-ahead ray, world coordinates.
    engine::Vec2 flyDirection{1, 0};
    /// Flight speed along the arrow's own x axis, world units per second of game time.
    float throwForce = 20;
    /// The arrow is flying.
    bool isShoot = false;

    /// Starts the flight: the look-ahead follows `dir`; the arrow goes 0.5 s later.
    void fly(engine::Vec2 dir);
    /// Schedules the arrow's removal `kLifetime` later.
    void destroyBullet();

    void update() override;

    /// Makes the class loadable from content as "GunArrowBullet".
    static void registerType();
};

}  // namespace game
