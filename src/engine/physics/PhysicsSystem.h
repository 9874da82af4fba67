// The physics stage of the frame: keeps the physics world in step with the entities, steps it on the fixed
// step (scaled game time), writes moved bodies back and then delivers the step's trigger and collision
// events to the components of both entities. Also the ray-cast service of the game.
//
// Events go to the entity of each collider and, when different, to the entity of its body, to components
// that are active and enabled, and only while both colliders are alive: a handler may destroy or disable
// anything, including the entities of the event it is handling, and what it destroyed is told nothing more.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/physics/LayerMaskField.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;
class Engine;
class Entity;
class RigidBody;

/// The nearest collider along a ray.
struct RaycastHit {
    /// The collider hit; never null in a returned hit.
    Collider* collider = nullptr;
    /// World point and unit surface normal there.
    Vec2 point, normal;
    /// Metres from the ray's origin.
    float distance = 0;
    /// The hit collider's entity.
    Entity& entity() const;
};

/// Watches the component handlers the physics stage calls with its events, so that a benchmark can measure
/// the layer apart from the game code it runs. Its calls must not change anything.
class PhysicsHandlerObserver {
  public:
    virtual ~PhysicsHandlerObserver() = default;
    /// A trigger or collision handler of a component is about to run.
    virtual void handlerBegins() = 0;
    /// That handler has returned.
    virtual void handlerEnds() = 0;
};

class PhysicsSystem : public System {
  public:
    /// A system with these settings; `install` is the usual way to make one.
    explicit PhysicsSystem(const PhysicsSettings& settings = {});
    /// Detaches the components that are still alive, so their later hooks do nothing.
    ~PhysicsSystem() override;

    /// Reads `path` (default "physics.json" under the content roots), publishes its layer names, and adds
    /// the system to the engine. Problems in the file are logged with their place and defaults used.
    static PhysicsSystem& install(Engine& engine, const std::string& path = "physics.json");
    /// Registers RigidBody and the collider classes with the content loader.
    static void registerTypes();

    /// The settings the system was made with.
    const PhysicsSettings& settings() const { return settings_; }
    /// The world behind the components, for joints and tuning; shapes and bodies go through the components
    /// (a shape made here directly is not reported by `raycast`).
    PhysicsWorld& world() { return world_; }
    /// See above.
    const PhysicsWorld& world() const { return world_; }

    /// The mask of the named layers; an unknown name is logged and left out.
    static LayerMask mask(std::initializer_list<std::string_view> layerNames);

    /// The nearest enabled collider on `mask` along the ray from `origin` in `direction` within `length`
    /// metres; a collider the ray starts inside is not reported (ask `overlapPoint`); triggers count only
    /// when `hitTriggers`.
    std::optional<RaycastHit> raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask,
                                      bool hitTriggers = true);
    /// Gathers the colliders on `mask` near the segment from `from` to `to` in one pass over the world, for
    /// several ray casts along it (see PhysicsWorld::sweep).
    void sweep(Vec2 from, Vec2 to, LayerMask mask, RaySweep& out) const { world_.sweep(from, to, mask, out); }
    /// `raycast` for a ray along a segment swept just before: the same hit, from the swept colliders alone.
    std::optional<RaycastHit> raycast(const RaySweep& swept, Vec2 origin, Vec2 direction, float length,
                                      LayerMask mask, bool hitTriggers = true);
    /// An enabled collider on `mask` whose shape contains `point`, or null; triggers count only when
    /// `hitTriggers`.
    Collider* overlapPoint(Vec2 point, LayerMask mask, bool hitTriggers = true);
    /// Brings the world up to date with the entities moved since the last sync (the step does this itself):
    /// only those the engine lists as moved, and what hangs below them, are looked at.
    void syncTransforms();

    /// One fixed step of `dt` game seconds: sync moved entities, step, write bodies back, deliver events.
    void fixedStep(Engine& engine, float dt) override;

    /// Tells `observer` (null: nobody) of every event handler run from now on; it must outlive the system or
    /// be replaced first.
    void setHandlerObserver(PhysicsHandlerObserver* observer) { handlerObserver_ = observer; }

    /// A collider enabled for the first time: its shape joins the world (components call this).
    void attach(Collider& collider);
    /// A collider destroyed: its shape leaves the world (components call this).
    void detach(Collider& collider);
    /// A body enabled for the first time; colliders below it move onto it (components call this).
    void attach(RigidBody& body);
    /// A body destroyed; its colliders move to the next body up or to static bodies of their own.
    void detach(RigidBody& body);
    /// Rebuilds a collider's shape from its fields (Collider::refreshShape).
    void refresh(Collider& collider);

  private:
    // The physics components on one entity.
    struct Parts {
        std::vector<RigidBody*> bodies;
        std::vector<Collider*> colliders;
    };
    void build(Collider& c);
    void unbuild(Collider& c);
    void markMoved(Entity& e, const Entity& moved);
    void place(RigidBody& rb);
    void place(Collider& c);
    void writeBack();
    void dispatch();

    PhysicsSettings settings_;
    PhysicsWorld world_;
    Engine* engine_ = nullptr;  // the engine of the first component attached
    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> colliders_;
    std::unordered_map<const Entity*, Parts> parts_;
    std::vector<Entity*> moved_;  // scratch: the engine's moved entities
    std::vector<Ref<Entity>> carried_;  // written back with something below them: placed at the next sync
    uint64_t destructions_ = 0;   // the engine's count when the dying were last looked for
    std::vector<RigidBody*> dirtyBodies_;
    std::vector<Collider*> dirtyColliders_;
    PhysicsHandlerObserver* handlerObserver_ = nullptr;
};

}  // namespace engine
