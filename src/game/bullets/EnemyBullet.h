// The shot an enemy or boss fires at the player: flies straight along its own x axis at constant speed,
// looks 0.2 units ahead each frame and kills the player when that look-ahead meets anything on its layers.
// It expires 3 s of game time after it was created.
//
// A player running at it closes more than the look-ahead in one frame, and a bullet may then start a frame
// inside the player's box, which a ray does not see. So each frame also sweeps the whole way the bullet went
// since its last look, as seen from the player (both moved), and a start inside the player counts: every
// bullet that meets the player kills, whatever the speeds and the frame rate.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class Collider;
class Entity;
class PhysicsSystem;
}  // namespace engine

namespace game {

class LevelRun;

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
    /// The player (the entity tagged "Player") and the run that its death ends, found at creation.
    engine::Ref<engine::Entity> player;
    engine::Ref<LevelRun> levelRun;

    /// Sets `flyDirection`.
    void fly(engine::Vec2 dir) { flyDirection = dir; }

    /// Fires a bullet built from `bulletTemplate` from where `shooter` stands towards the world point
    /// `aimAt`: the bullet is turned to face it and flies that way, and the effect `sound` plays. Returns the
    /// bullet, or null when none was built. A missing template, or a bullet without an EnemyBullet (still
    /// placed), is reported as `who` and the shooter's name.
    static engine::Entity* fire(const engine::Entity& shooter, std::string_view who,
                                const engine::TemplateRef& bulletTemplate, engine::Vec3 aimAt,
                                const std::string& sound);

    void awake() override;
    /// Looks (the sweep since the last look, then the look-ahead), kills on a meeting, then moves.
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onCollisionStart(const engine::Collision& collision) override;

    /// Makes the class loadable from content as "EnemyBullet".
    static void registerType();

  private:
    /// Where the physics world has the centre of the player's own collider now (none once it is gone): the
    /// frame the sweep is measured in.
    std::optional<engine::Vec2> playerPlace() const;
    /// The first collider on `collideLayer` met going from `from` to `here` (one containing `from`
    /// included), or by the look-ahead from `here`.
    engine::Collider* meet(engine::PhysicsSystem& physics, engine::Vec2 from, engine::Vec2 here) const;

    /// False until the first look.
    bool looked_ = false;
    /// The bullet's position at the last look, world units.
    engine::Vec2 lastLook_;
    /// `playerPlace()` at the last look.
    std::optional<engine::Vec2> lastPlayerPlace_;
};

}  // namespace game
