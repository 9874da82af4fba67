// The player's bullet: flies at a constant speed, ricochets at the mirror angle off surfaces tagged
// "ReflectObjects" and sets off gas boxes it passes through. Hit zones spend it (`isDamageDealed`); the
// game never stops or removes it: it flies until the scene is reloaded. Its x axis (sprite and trail)
// always points along its flight.
//
// Floor: the bullets floor: this bullet and the enemies' shot. It stands on course and audio; enemies and
// the player fire them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class RigidBody;
}

namespace game {

class PlayerBullet : public engine::Component {
  public:
    /// The bullet's constant speed, world units per second of game time.
    float throwForce = 30;
    /// Set by the first hit zone the bullet enters; a spent bullet harms no further enemy.
    bool isDamageDealed = false;
    /// Damage dealt to a boss (ordinary enemies die from any hit).
    float attackDamage = 5;
    /// The body's velocity as of the end of the last frame, m/s; ricochets mirror it.
    engine::Vec2 lastVelocity;
    /// Degrees by which the bullet's rotation may differ from its heading before it is turned.
    static constexpr float kTurnTolerance = 0.01f;

    /// Sets the body's velocity to `throwForce` × `direction` (a unit vector) and turns the bullet to it.
    void fly(engine::Vec2 direction);
    /// The body's velocity, m/s; zero without a body.
    engine::Vec2 velocity() const;

    /// Restores the speed to `throwForce` along the current heading (a body at rest stays at rest) and
    /// turns the bullet to that heading.
    void update() override;
    /// Mirrors `lastVelocity` about the contact normal of a surface tagged "ReflectObjects".
    void onCollisionStart(const engine::Collision& collision) override;
    /// Sets off a gas box (tag "GasBox"), spent or not.
    void onTriggerEnter(engine::Collider& other) override;

    /// Makes the class loadable from content as "PlayerBullet".
    static void registerType();

  private:
    engine::RigidBody* body() const;
    /// Turns the entity so its x axis points along `heading` (nothing for a zero vector).
    void pointAlong(engine::Vec2 heading);
};

}  // namespace game
