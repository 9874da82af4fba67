// A hit zone of an enemy or boss: a trigger child ("HeadShot" or "BodyShot") that turns the entry of a fresh
// player bullet into a hit on its parent, and spends the bullet.
#pragma once

#include <initializer_list>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class RuleContext;
}

namespace game {

/// What a boss offers the hit zones and the aim line's watch; the boss component implements it (a second
/// base beside engine::Component), so this layer needs no knowledge of the boss class.
class BossTarget {
  public:
    virtual ~BossTarget() = default;
    /// A player bullet hit the boss: `force` a quarter of its velocity (m/s), `bulletPos` the zone's centre
    /// (world), `damage` the bullet's `attackDamage`.
    virtual void onHitByBullet(engine::Vec2 force, engine::Vec2 bulletPos, float damage) = 0;
    /// The boss's alert flag (`prepareToShootBack`).
    virtual bool isPreparedToShootBack() const = 0;
    /// The boss has died (a dead boss takes no more hits).
    virtual bool isDead() const = 0;
    /// Sets the alert flag.
    virtual void setPrepareToShootBack(bool prepared) = 0;
    /// Fires at the player a moment later if still on alert then.
    virtual void shootBack() = 0;
};

class HitZone : public engine::Component {
  public:
    /// Quarter of the bullet's velocity is the force that throws the victim.
    static constexpr float kForceDivisor = 4.0f;

    /// A collider entered the zone: a fresh player bullet (tag "Bullet") is spent and hits the parent's
    /// Enemy1 or BossTarget (then `onHitLanded`, unless the enemy was dead already); a spent one, or
    /// anything else, does nothing.
    void onTriggerEnter(engine::Collider& other) override;

    /// The content rule shared by the classes a bullet hits through zones (Enemy1, Boss), about their
    /// entity: tagged "Enemy" (hazards and the aim line's watch tell enemies by it), a SkeletonAnimation
    /// whose skeleton has `animations`, and direct children "HeadShot" and "BodyShot", each a trigger with
    /// a HitZone.
    static void checkTarget(const engine::Entity& target, std::initializer_list<std::string_view> animations,
                            engine::RuleContext& rules);

  protected:
    /// `logLine` is written for every bullet entering ("headshot check", "bodyshot check").
    explicit HitZone(std::string_view logLine) : logLine_(logLine) {}
    /// A fresh bullet through this zone hit a living enemy or the boss, after the hit itself.
    virtual void onHitLanded() {}

  private:
    std::string_view logLine_;
};

}  // namespace game
