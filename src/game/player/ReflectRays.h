// The aim line: while active, rebuilds every frame the path a shot would take from the aim pivot, bouncing
// off reflective colliders, draws it with the entity's polyline, and watches the enemies that the line
// passes over: one it leaves without having been hit shoots back.
//
// What is drawn ends where a shot would stop, at the first solid collider on the way that does not reflect
// (ground, a platform, a crate), with a small mark there. The watch is not cut short: it follows the whole
// bounce path in `Points`, as it always has.
//
// Each segment costs one pass over the physics world: its colliders are swept once, and the reflective
// ray, the watch's ray and the stop test along it are cast against them alone (the same hits as casting
// each through the world).
//
// Lifecycle: inactive at creation → `active()` at the start of a shooting phase (watch reset) → per-frame
// rebuilds → `deactive()` hides it (points and the watched enemy are kept).
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {
class PolylineRenderer;
class SpriteRenderer;
}  // namespace engine

namespace game {

class ReflectRays : public engine::Component {
  public:
    /// Length of the line when its first ray meets no reflective surface, world units.
    static constexpr int Infinity = 12;
    /// The next ray starts this far along the reflection, so it does not hit the surface it leaves.
    static constexpr float kBounceOffset = 0.0001f;
    /// The player's bullets' layer: whatever they touch stops a shot, unless it reflects.
    static constexpr const char* kBulletLayer = "PlayerBullet";
    /// Sprite, entity name and width in world units of the mark where the drawn line stops: its ring is a
    /// little wider than the line's glow, readable on a phone without hiding what it sits on.
    static constexpr const char* kStopMarkSprite = "sightMark";
    static constexpr const char* kStopMarkName = "LazerMark";
    static constexpr float kStopMarkSize = 0.36f;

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
    /// Vertices of the whole bounce path in world units, rebuilt every frame while active; z is 0. The watch
    /// follows all of it; the polyline draws it up to `stopPoint()`.
    std::vector<engine::Vec3> Points;
    /// Layers whose solid colliders stop a shot: set at creation to the layers the player's bullets touch
    /// (the physics matrix), less `reflectLayer` at each rebuild.
    engine::LayerMask stopLayer;
    /// Length of every ray cast and of the last segment after the final bounce, world units.
    int defaultRayDistance = 8;
    /// The entity's polyline, found at creation.
    engine::Ref<engine::PolylineRenderer> lr;
    /// Optional wide, faint polyline drawn under `lr` (the laser's glow); it shows what `lr` shows.
    engine::Ref<engine::PolylineRenderer> glowLine;
    /// The mark at `stopPoint()`, on a child entity made at creation; shown while the line is drawn and
    /// stops.
    engine::Ref<engine::SpriteRenderer> stopMark;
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
    /// The whole bounce path as last built, world units.
    const std::vector<engine::Vec3>& points() const { return Points; }
    /// Where the drawn line ends because a shot would stop there (world), or none when nothing solid is
    /// in the way.
    std::optional<engine::Vec2> stopPoint() const { return stop_; }
    /// Rebuilds the line from `startPoint` and `direction` now (the per-frame step; benches call it).
    void rebuild();

    void awake() override;
    void update() override;

    /// Makes the class loadable from content as "ReflectRays".
    static void registerType();

  private:
    /// Puts the first enemy met on alert, or releases the one on alert when this segment meets none.
    void watch(const std::optional<engine::RaycastHit>& hit);
    /// Sweeps the colliders along the segment from `from` to `to` that any of the line's casts looks for.
    void sweep(engine::Vec2 from, engine::Vec2 to);
    /// Appends `p` to `Points`; until the line has stopped, the segment it ends is tested against the solid
    /// colliders on `stopLayer` (from the current sweep), and the first one met sets `stop_`.
    void addPoint(engine::Vec2 p);
    /// Shows what is drawn (`Points` up to `stop_`): the polylines' points, and the mark where it stops.
    void show();

    engine::PhysicsSystem* physics_ = nullptr;
    /// The colliders along the segment being built.
    engine::RaySweep sweep_;
    /// `stopLayer` less `reflectLayer`, for this rebuild.
    engine::LayerMask stops_;
    /// `Points` as drawn, reused from frame to frame.
    std::vector<engine::Vec3> drawn_;
    std::optional<engine::Vec2> stop_;
    /// Points of `Points` drawn before `stop_`.
    size_t drawnPoints_ = 0;
};

}  // namespace game
