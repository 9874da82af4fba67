// The Box2D world behind the physics components: bodies, colliders and joints by handle, the layer matrix,
// trigger overlaps for every body-type pair, contact events collected during a step, and ray casts.
//
// Rules:
// - Handles carry a generation, so a handle of something destroyed reads as invalid and every operation on
//   it does nothing (queries return defaults). Nothing here may be called from inside `step`.
// - Events of a step are read after it through `collisionEvents()` and `triggerEvents()`; they stay valid
//   until the next step, whatever is created or destroyed in between. An event may name a collider that has
//   been destroyed since: check `isValid` before using it.
// - A trigger sees static, kinematic and dynamic colliders alike, other triggers included, at their places
//   after each step. Pairs with a dynamic body come from Box2D's own sensor contacts, tested again after
//   the step; Box2D makes no contact when neither body is dynamic, so those pairs are tested here, only
//   for the colliders that moved or changed since the last step (teleported, on a moving kinematic body,
//   made, switched, moved to another layer). A collider already overlapping a trigger when either is
//   created enters at the next step; one that is disabled (or whose body is disabled) exits at the next
//   step; a destroyed one leaves silently.
// - Solid contacts follow Box2D: at least one of the two bodies must be dynamic. Two bodies joined by a
//   joint never meet, their triggers included.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

class b2Fixture;
class b2World;

namespace engine {

enum class BodyType { Static, Kinematic, Dynamic };

/// Handle of something the world owns (a body, a collider, a joint); `Tag` only keeps the kinds apart, so a
/// collider's handle never passes for a body's. Default-constructed is the null handle.
template <typename Tag>
struct Handle {
    /// Slot in the world's table.
    uint32_t index = 0;
    /// Counts the slot's reuses; 0 is the null handle.
    uint32_t generation = 0;
    /// False for the null handle (a handle may still be stale: ask the world `isValid`).
    explicit operator bool() const { return generation != 0; }
    /// Same slot and generation.
    bool operator==(const Handle&) const = default;
};

/// Handle of a body.
using BodyId = Handle<struct BodyTag>;
/// Handle of a collider (one Box2D fixture).
using ColliderId = Handle<struct ColliderTag>;
/// Handle of a joint.
using JointId = Handle<struct JointTag>;

/// One bit per physics layer (bit i = layer i).
struct LayerMask {
    /// Bit i set: layer i is in the mask.
    uint32_t bits = 0;
    /// Every layer.
    static constexpr LayerMask all() { return {0xffffffffu}; }
    /// Only `layer` (nothing for a layer outside 0..31).
    static constexpr LayerMask of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
    /// True when `layer` is in the mask.
    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    /// Both masks' layers.
    constexpr LayerMask operator|(LayerMask o) const { return {bits | o.bits}; }
    /// Same layers.
    constexpr bool operator==(const LayerMask&) const = default;
};

struct BodyDef {
    /// How the body moves.
    BodyType type = BodyType::Static;
    /// World position in metres and rotation in degrees counter-clockwise.
    Vec2 position;
    float angle = 0;
    /// Metres per second.
    Vec2 velocity;
    /// Multiplies the world's gravity for this body (0: floats).
    float gravityScale = 1;
    /// Velocity lost per second, as a fraction (0: none).
    float linearDamping = 0;
    /// Turning speed lost per second, as a fraction (0: none).
    float angularDamping = 0;
    /// The body never turns.
    bool fixedRotation = false;
    /// Continuous collision against other moving bodies (fast projectiles).
    bool bullet = false;
    /// A disabled body takes no part in anything.
    bool enabled = true;
    /// Mass in kilograms; 0 takes it from the colliders' density and area.
    float mass = 0;
    /// Free for the owner (the component layer stores its RigidBody here).
    uintptr_t userData = 0;
};

enum class ShapeType { Box, Circle, Polygon, Edge, Chain };

struct ColliderDef {
    /// Which of the fields below describe the shape.
    ShapeType shape = ShapeType::Box;
    /// Box: full width and height in metres.
    Vec2 size{1, 1};
    /// Circle radius in metres.
    float radius = 0.5f;
    /// Polygon (3 to 8 points, any winding, convex hull taken), edge (2 points) or chain (2 or more)
    /// vertices.
    std::vector<Vec2> points;
    /// Chain: joins the last point back to the first.
    bool loop = false;
    /// Placement of the shape in the body's frame: offset, rotation and scale (a mirror included); applied
    /// to the size, radius (by the mean absolute scale) and points.
    Affine2 placement;
    /// A trigger reports overlaps and never pushes anything.
    bool trigger = false;
    /// Physics layer 0..31.
    int layer = 0;
    /// Colliders sharing a non-zero group never touch each other (one ragdoll's bodies).
    int group = 0;
    /// Kilograms per square metre.
    float density = 1;
    /// Coulomb friction coefficient.
    float friction = 0.4f;
    /// Bounciness: 0 stops dead, 1 bounces back at full speed.
    float restitution = 0;
    /// A disabled collider touches, triggers and stops no ray.
    bool enabled = true;
    /// Free for the owner (the component layer stores its Collider here).
    uintptr_t userData = 0;
};

/// Which layers touch which: one mask per layer, kept symmetric.
struct CollisionMatrix {
    /// Bit b of masks[a]: layers a and b touch.
    std::array<uint32_t, 32> masks;
    /// Every layer touches every layer.
    CollisionMatrix() { masks.fill(0xffffffffu); }
    /// True when layers a and b touch.
    bool collides(int a, int b) const {
        return a >= 0 && a < 32 && b >= 0 && b < 32 && (masks[static_cast<size_t>(a)] >> b) & 1u;
    }
    /// Sets whether layers a and b touch, both ways.
    void set(int a, int b, bool collide);
};

/// A solid contact that began during the step. `normal` points from `a` toward `b`.
struct CollisionEvent {
    /// The two colliders, in Box2D's order.
    ColliderId a, b;
    /// Unit normal from a toward b.
    Vec2 normal;
    /// World contact points; `pointCount` is 1 or 2.
    std::array<Vec2, 2> points{};
    /// How many of `points` are set.
    int pointCount = 0;
    /// Velocity of b's body minus a's at the first point, metres per second.
    Vec2 relativeVelocity;
};

/// A trigger overlap that began (`enter`) or ended during the step. `trigger` is a trigger collider;
/// `other` may be a trigger too.
struct TriggerEvent {
    /// The trigger and the collider it met.
    ColliderId trigger, other;
    /// True when the overlap began, false when it ended.
    bool enter = true;
};

/// Where the last step left a body it may have moved.
struct MovedBody {
    /// The body.
    BodyId body;
    /// Its definition's `userData`.
    uintptr_t userData = 0;
    /// World position of its origin, metres, and rotation, degrees counter-clockwise.
    Vec2 position;
    float angle = 0;
};

struct RayHit {
    /// The collider hit.
    ColliderId collider;
    /// World point and unit surface normal at it.
    Vec2 point, normal;
    /// Metres from the origin along the ray.
    float distance = 0;
};

/// The colliders near a segment, gathered by `PhysicsWorld::sweep` in one pass over the broad phase, so
/// that several rays along the segment are answered from them alone. Valid until the world next changes.
class RaySweep {
  public:
    /// Colliders gathered (tests, benchmarks).
    size_t size() const { return candidates_.size(); }

  private:
    friend class PhysicsWorld;
    std::vector<std::pair<uint32_t, int32_t>> candidates_;  // collider slot and shape child, in visit order
};

/// Watches what a world is asked to do, so that a raw Box2D clone can replay it side by side (the benchmark
/// that measures what this layer costs beyond Box2D). Its calls must not change the world.
class PhysicsWorldObserver {
  public:
    virtual ~PhysicsWorldObserver() = default;
    /// The Box2D world just before it is stepped by `dt` game seconds (after this step's transform syncs).
    virtual void beforeStep(const b2World& world, float dt) = 0;
    /// A ray cast from `origin` along the unit `direction` for `length` metres, as `PhysicsWorld::raycast`.
    virtual void raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask, bool hitTriggers) = 0;
    /// A point test, as `PhysicsWorld::overlapPoint`.
    virtual void overlapPoint(Vec2 point, LayerMask mask, bool hitTriggers) = 0;
};

class PhysicsWorld {
  public:
    /// An empty world with gravity in metres per second squared (a gravity that is not finite or lies beyond a
    /// million is replaced by -9.81, with an error line).
    explicit PhysicsWorld(Vec2 gravity = {0, -9.81f});
    /// Destroys every body, collider and joint.
    ~PhysicsWorld();
    /// Not copyable: handles belong to one world.
    PhysicsWorld(const PhysicsWorld&) = delete;
    /// Not copyable.
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Solver iterations per step (Box2D's defaults are 8 and 3), each held within 1..500.
    void setIterations(int velocity, int position);
    /// Whether bodies at rest fall asleep (the default; a sleeping body costs nothing until touched).
    void setSleepingAllowed(bool allowed);
    /// Which layers touch; re-filters existing contacts.
    void setMatrix(const CollisionMatrix& matrix);
    /// The matrix in force.
    const CollisionMatrix& matrix() const;
    /// A fresh collision group for `ColliderDef::group`.
    int newGroup();

    // ---- Bodies ----
    /// A new body as described; the null handle (and an error line) when a value is one Box2D cannot take:
    /// not finite, a position beyond a million metres, or negative damping.
    BodyId createBody(const BodyDef& def);
    /// Destroys the body, its colliders and joints.
    void destroyBody(BodyId body);
    /// True while the body exists.
    bool isValid(BodyId body) const;
    /// Static for a body that does not exist.
    BodyType bodyType(BodyId body) const;
    /// Switches static, kinematic or dynamic at run time (velocity is kept for kinematic and dynamic).
    void setBodyType(BodyId body, BodyType type);
    /// False for a body that does not exist.
    bool bodyEnabled(BodyId body) const;
    /// A disabled body takes no part in the step, in triggers or in ray casts.
    void setBodyEnabled(BodyId body, bool enabled);
    /// World position of the body's origin, metres.
    Vec2 position(BodyId body) const;
    /// Degrees counter-clockwise.
    float angle(BodyId body) const;
    /// The body's frame in the world, position and rotation (no scale), with no trigonometry: Box2D keeps
    /// the rotation's cosine and sine.
    Affine2 frame(BodyId body) const;
    /// Teleports the body (wakes it); a position or angle that is not finite, or a position beyond a million
    /// metres, is ignored.
    void setTransform(BodyId body, Vec2 position, float angleDegrees);
    /// Metres per second.
    Vec2 velocity(BodyId body) const;
    /// Metres per second (wakes the body); ignored when not finite or beyond a million.
    void setVelocity(BodyId body, Vec2 velocity);
    /// Multiplies gravity for this body.
    void setGravityScale(BodyId body, float scale);
    /// Kilograms (0 for static and kinematic bodies).
    float mass(BodyId body) const;
    /// Fixes the mass in kilograms (0: from density again); kept when colliders are added or removed.
    void setMass(BodyId body, float kilograms);
    /// False while the body sleeps (or does not exist).
    bool awake(BodyId body) const;
    /// The definition's `userData` (0 when the body does not exist).
    uintptr_t bodyUserData(BodyId body) const;

    // ---- Colliders ----
    /// Attaches a shape to the body; the null handle (and an error line) when the shape is degenerate, lies
    /// beyond a million metres, is not finite, or has a negative density.
    ColliderId createCollider(BodyId body, const ColliderDef& def);
    /// Removes the shape; its trigger overlaps end without exit events.
    void destroyCollider(ColliderId collider);
    /// True while the collider exists.
    bool isValid(ColliderId collider) const;
    /// Replaces the shape's placement in the body frame (after a scale or offset change); keeps the
    /// trigger overlaps. False, with the collider unchanged, when the new shape would be degenerate.
    bool setPlacement(ColliderId collider, const Affine2& placement);
    /// The body the collider is on (null handle when it does not exist).
    BodyId colliderBody(ColliderId collider) const;
    /// False for a disabled collider or one that does not exist.
    bool colliderEnabled(ColliderId collider) const;
    /// Switches the shape on or off; overlapping triggers see enter or exit at the next step.
    void setColliderEnabled(ColliderId collider, bool enabled);
    /// Moves the shape to layer 0..31; contacts and overlaps follow at the next step.
    void setColliderLayer(ColliderId collider, int layer);
    /// The definition's `userData` (0 when the collider does not exist).
    uintptr_t colliderUserData(ColliderId collider) const;
    /// World bounding box (lower, upper) of the collider.
    std::pair<Vec2, Vec2> bounds(ColliderId collider) const;

    // ---- Joints ----
    /// A revolute joint at a world anchor whose relative angle stays within [lower, upper] degrees of the
    /// angle the two bodies have now (give or take Box2D's 2 degree slop, after every step, hard landings
    /// included). The two bodies do not collide with each other. Make a parent's joint before its children's.
    JointId createRevoluteJoint(BodyId a, BodyId b, Vec2 worldAnchor, float lowerDegrees, float upperDegrees);
    /// Removes the joint (destroying either body does that too).
    void destroyJoint(JointId joint);
    /// True while the joint exists.
    bool isValid(JointId joint) const;
    /// Relative angle of the joint in degrees, from its angle at creation.
    float jointAngle(JointId joint) const;

    // ---- Step and events ----
    /// Advances the world by `dt` seconds and collects the step's events.
    void step(float dt);
    /// Solid contacts that began during the last step.
    std::span<const CollisionEvent> collisionEvents() const;
    /// Exits first, then enters, each in a fixed order.
    std::span<const TriggerEvent> triggerEvents() const;
    /// The enabled kinematic and dynamic bodies that were awake in the last step (a sleeping or static body
    /// does not move), with their poses after it; valid until the next step.
    std::span<const MovedBody> movedBodies() const;

    // ---- Queries ----
    /// The nearest collider on `mask` hit by the ray from `origin` along `direction` (normalised here) within
    /// `length` metres. A collider the ray starts inside is not reported; disabled ones never are; triggers
    /// only when `hitTriggers`.
    std::optional<RayHit> raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask,
                                  bool hitTriggers = true) const;
    /// Gathers into `out` the colliders on `mask` whose broad-phase bounds the segment from `from` to `to`
    /// meets, in the order a ray cast visits them.
    void sweep(Vec2 from, Vec2 to, LayerMask mask, RaySweep& out) const;
    /// `raycast` for a ray lying along a segment swept on a mask holding `mask` (within a millimetre of it,
    /// not past its ends), answered from the swept colliders alone: the same hit to the bit, since a
    /// collider the ray can hit lies well inside bounds the segment meets, and they are tried in the order
    /// the ray cast tries them.
    std::optional<RayHit> raycast(const RaySweep& swept, Vec2 origin, Vec2 direction, float length,
                                  LayerMask mask, bool hitTriggers = true) const;
    /// The collider on `mask` whose shape contains `point` (the lowest slot when several do): what a ray
    /// starting there does not report. Edges and chains contain nothing; disabled colliders never count;
    /// triggers only when `hitTriggers`.
    std::optional<ColliderId> overlapPoint(Vec2 point, LayerMask mask, bool hitTriggers = true) const;

    /// Number of live bodies and colliders (tests, the debug overlay).
    size_t bodyCount() const;
    /// See bodyCount.
    size_t colliderCount() const;

    /// Tells `observer` (null: nobody) of every step and query from now on; it must outlive the world or be
    /// replaced first.
    void setObserver(PhysicsWorldObserver* observer);
    /// The definition in force of the collider a fixture of the observed Box2D world stands for (its layer,
    /// group, trigger and enabled flags); null for a fixture of another world.
    const ColliderDef* definitionOf(const b2Fixture& fixture) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
