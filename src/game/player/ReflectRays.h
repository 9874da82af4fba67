// The aim line: while active, rebuilds every frame the path a shot would take from the aim pivot, bouncing
// off reflective colliders, draws it with the entity's polyline, and watches the enemies that the line
// passes over: one it leaves without having been hit shoots back.
//
// Lifecycle: inactive at creation → `active()` at the start of a shooting phase (watch reset) → per-frame
// rebuilds → `deactive()` hides it (points and the watched enemy are kept).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {
class PolylineRenderer;
}

namespace game {

class ReflectRays : public engine::Component {
  public:
    /// Length of the line when its first ray meets no reflective surface, world units.
    static constexpr int Infinity = 12;
    /// The next ray starts this far along the reflection, so it does not hit the surface it leaves.
    static constexpr float kBounceOffset = 0.0001f;

    /// Bounce limit: at most `maxReflections` + 1 bounce points per frame.
    int maxReflections = 100;
    /// Bounces counted in the current frame.
    int currentReflections = 0;
    /// Layers whose colliders reflect the line (those tagged "ReflectObjects").
    engine::LayerMask reflectLayer;
    /// Layers whose colliders are watched as enemies (the enemies' own root colliders).
    engine::LayerMask checkEnemyLayer;
    /// Where the line starts (the aim pivot), world; written by the player controller.
    engine::Vec2 startPoint;
    /// A point the first segment runs through (the aim point), world; written by the player controller.
    engine::Vec2 direction;
    /// Vertices of the line in world units, rebuilt every frame while active; z is 0.
    std::vector<engine::Vec3> Points;
    /// Length of every ray cast and of the last segment after the final bounce, world units.
    int defaultRayDistance = 8;
    /// The entity's polyline, found at creation.
    engine::Ref<engine::PolylineRenderer> lr;
    /// Optional wide, faint polyline drawn under `lr` (the laser's glow); it shows what `lr` shows.
    engine::Ref<engine::PolylineRenderer> glowLine;
    /// The enemy entity on alert, or none.
    engine::Ref<engine::Entity> lastCheckedEnemy;
    /// The line is computed only while true.
    bool isActive = false;

    /// Shows the line and starts the watch afresh.
    void active();
    /// Hides the line; the points and the enemy on alert are kept.
    void deactive();
    /// One bounce at `hit`, reached from `origin` (world), then the rest of the line.
    void ReflectFurther(engine::Vec2 origin, const engine::RaycastHit& hit);
    /// The line as last built, world units (the autoplayer reads it).
    const std::vector<engine::Vec3>& points() const { return Points; }
    /// Rebuilds the line from `startPoint` and `direction` now (the per-frame step; benches call it).
    void rebuild();

    void awake() override;
    void update() override;

    /// Makes the class loadable from content as "ReflectRays".
    static void registerType();

  private:
    /// Puts the first enemy met on alert, or releases the one on alert when this segment meets none.
    void watch(const std::optional<engine::RaycastHit>& hit);

    engine::PhysicsSystem* physics_ = nullptr;
};

}  // namespace game
