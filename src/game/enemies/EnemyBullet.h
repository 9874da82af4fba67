// The shot an enemy or boss fires at the player: flies straight along its own x axis at constant speed,
// looks 0.2 units ahead each frame and kills the player when that look-ahead meets anything on its layers.
// It expires 3 s of game time after it was created.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

class PlayerController;

class EnemyBullet : public engine::Component {
  public:
    /// Length of the look-ahead ray, world units.
    static constexpr float kLookAhead = 0.2f;
    /// Game seconds from creation to removal.
    static constexpr float kLifetime = 3.0f;

    /// Flight speed, world units per second of game time.
    float throwForce = 10;
    /// Layers the look-ahead detects; everything on them counts as the player.
    engine::LayerMask collideLayer;
    /// Direction of the look-ahead ray, set by the shooter.
    engine::Vec2 flyDirection;
    /// The player, found at creation.
    engine::Ref<PlayerController> playerController;

    /// Sets `flyDirection`.
    void fly(engine::Vec2 dir) { flyDirection = dir; }

    void awake() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onCollisionStart(const engine::Collision& collision) override;

    /// Makes the class loadable from content as "EnemyBullet".
    static void registerType();
};

}  // namespace game
