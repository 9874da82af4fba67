#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PolygonCollider.h"
#include "engine/physics/RigidBody.h"

namespace engine {
namespace {

Affine2 bodyFrame(const PhysicsWorld& world, BodyId body) {
    return Affine2::fromTRS(world.position(body), world.angle(body), {1, 1});
}

bool nearlyEqual(const Affine2& x, const Affine2& y) {
    // Placements differing by less than this (metres, or scale units) are the same shape: rebuilding a
    // fixture for float noise would only churn contacts.
    constexpr float kEps = 1e-5f;
    return std::abs(x.a - y.a) < kEps && std::abs(x.b - y.b) < kEps && std::abs(x.c - y.c) < kEps &&
           std::abs(x.d - y.d) < kEps && std::abs(x.tx - y.tx) < kEps && std::abs(x.ty - y.ty) < kEps;
}

Affine2 shapeToWorld(const Collider& c) {
    return c.entity().localToWorld() * Affine2::fromTRS(c.offset, 0, {1, 1});
}

// The entity's world position and rotation, without its scale: the frame its own body takes.
std::pair<Vec2, float> entityPose(const Entity& e) {
    Affine2 m = e.localToWorld();
    return {{m.tx, m.ty}, e.rotation()};
}

Collider* colliderOf(const PhysicsWorld& world, ColliderId id) {
    if (!world.isValid(id)) return nullptr;
    auto* c = reinterpret_cast<Collider*>(world.colliderUserData(id));
    return c && c->isAlive() ? c : nullptr;
}

template <class Call>
void deliver(Collider& self, Collider& other, uint32_t hook, PhysicsHandlerObserver* observer, Call&& call) {
    Entity* receivers[2] = {&self.entity(), nullptr};
    if (RigidBody* rb = self.attachedRigidBody(); rb && &rb->entity() != &self.entity())
        receivers[1] = &rb->entity();
    for (Entity* e : receivers) {
        if (!e) continue;
        std::vector<Component*> listeners;
        for (const auto& c : e->components())
            if (c->type().hooks & hook) listeners.push_back(c.get());
        for (Component* c : listeners)
            if (self.isAlive() && other.isAlive() && c->isAlive() && c->isActiveAndEnabled()) {
                if (observer) observer->handlerBegins();
                call(*c);
                if (observer) observer->handlerEnds();
            }
    }
}

}  // namespace

Entity& RaycastHit::entity() const { return collider->entity(); }

Entity& Collision::otherEntity() const { return otherCollider->entity(); }

RigidBody* Collision::otherRigidBody() const { return otherCollider->attachedRigidBody(); }

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings)
    : settings_(settings), world_(settings.gravity) {
    world_.setIterations(settings.velocityIterations, settings.positionIterations);
    world_.setMatrix(settings.matrix);
}

PhysicsSystem::~PhysicsSystem() {
    // Components may outlive the system during engine teardown; they must not reach back into it.
    for (Collider* c : colliders_) c->system_ = nullptr;
    for (RigidBody* b : bodies_) b->system_ = nullptr;
}

PhysicsSystem& PhysicsSystem::install(Engine& engine, const std::string& path) {
    PhysicsSettings settings;
    if (auto text = engine.resources().readText(path)) {
        std::vector<ContentError> errors;
        settings = PhysicsSettings::parse(*text, path, errors);
        for (const ContentError& e : errors) Log::error("physics settings: " + e.text());
    } else {
        Log::error("physics settings: cannot read '" + path + "'; using one \"Default\" layer");
    }
    Layers::set(settings.layers);
    return engine.addSystem<PhysicsSystem>(settings);
}

void PhysicsSystem::registerTypes() {
    RigidBody::registerType();
    BoxCollider::registerType();
    CircleCollider::registerType();
    PolygonCollider::registerType();
    EdgeCollider::registerType();
}

LayerMask PhysicsSystem::mask(std::initializer_list<std::string_view> layerNames) {
    LayerMask m;
    for (std::string_view name : layerNames) {
        int layer = Layers::index(name);
        if (layer < 0)
            Log::error("physics: unknown layer '" + std::string(name) + "' in a mask");
        else
            m = m | LayerMask::of(layer);
    }
    return m;
}

std::optional<RaycastHit> PhysicsSystem::raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask,
                                                 bool hitTriggers) {
    // A destroyed collider keeps its shape until the next step; it is switched off here so the ray looks past
    // it.
    while (auto hit = world_.raycast(origin, direction, length, mask, hitTriggers)) {
        if (Collider* c = colliderOf(world_, hit->collider))
            return RaycastHit{c, hit->point, hit->normal, hit->distance};
        world_.setColliderEnabled(hit->collider, false);
    }
    return std::nullopt;
}

std::optional<RaycastHit> PhysicsSystem::raycast(const RaySweep& swept, Vec2 origin, Vec2 direction, float length,
                                                 LayerMask mask, bool hitTriggers) {
    // As in the other `raycast`: a collider destroyed this frame is switched off and looked past.
    while (auto hit = world_.raycast(swept, origin, direction, length, mask, hitTriggers)) {
        if (Collider* c = colliderOf(world_, hit->collider))
            return RaycastHit{c, hit->point, hit->normal, hit->distance};
        world_.setColliderEnabled(hit->collider, false);
    }
    return std::nullopt;
}

Collider* PhysicsSystem::overlapPoint(Vec2 point, LayerMask mask, bool hitTriggers) {
    // As in `raycast`: a collider destroyed this frame is switched off and looked past.
    while (auto id = world_.overlapPoint(point, mask, hitTriggers)) {
        if (Collider* c = colliderOf(world_, *id)) return c;
        world_.setColliderEnabled(*id, false);
    }
    return nullptr;
}

void PhysicsSystem::attach(Collider& c) {
    engine_ = &c.engine();
    c.system_ = this;
    c.registered_ = true;
    colliders_.push_back(&c);
    parts_[&c.entity()].colliders.push_back(&c);
    build(c);
}

void PhysicsSystem::detach(Collider& c) {
    unbuild(c);
    std::erase(colliders_, &c);
    if (auto it = parts_.find(&c.entity()); it != parts_.end()) {
        std::erase(it->second.colliders, &c);
        if (it->second.colliders.empty() && it->second.bodies.empty()) parts_.erase(it);
    }
    c.registered_ = false;
    c.system_ = nullptr;
}

void PhysicsSystem::attach(RigidBody& rb) {
    engine_ = &rb.engine();
    rb.system_ = this;
    auto [pos, angle] = entityPose(rb.entity());
    BodyDef def;
    def.type = rb.bodyType;
    def.position = pos;
    def.angle = angle;
    def.velocity = rb.velocity;
    def.gravityScale = rb.gravityScale;
    def.linearDamping = rb.linearDamping;
    def.angularDamping = rb.angularDamping;
    def.fixedRotation = rb.fixedRotation;
    def.bullet = rb.continuous;
    def.mass = rb.mass;
    def.userData = reinterpret_cast<uintptr_t>(&rb);
    rb.id_ = world_.createBody(def);
    rb.syncedVersion_ = rb.entity().transformVersion();
    rb.z_ = rb.entity().position().z;
    bodies_.push_back(&rb);
    parts_[&rb.entity()].bodies.push_back(&rb);
    // Colliders of this subtree that already exist move onto the new body.
    for (Collider* c : rb.entity().getAllInChildren<Collider>(true))
        if (c->registered_ && c->system_ == this) {
            unbuild(*c);
            build(*c);
        }
}

void PhysicsSystem::detach(RigidBody& rb) {
    std::vector<Collider*> moving;
    for (Collider* c : colliders_)
        if (c->owner_ == &rb) moving.push_back(c);
    for (Collider* c : moving) unbuild(*c);
    world_.destroyBody(rb.id_);
    rb.id_ = {};
    std::erase(bodies_, &rb);
    if (auto it = parts_.find(&rb.entity()); it != parts_.end()) {
        std::erase(it->second.bodies, &rb);
        if (it->second.colliders.empty() && it->second.bodies.empty()) parts_.erase(it);
    }
    rb.system_ = nullptr;
    for (Collider* c : moving)
        if (c->isAlive()) build(*c);
}

void PhysicsSystem::refresh(Collider& c) {
    unbuild(c);
    build(c);
    if (!c.isActiveAndEnabled()) world_.setColliderEnabled(c.id_, false);
}

void PhysicsSystem::build(Collider& c) {
    RigidBody* owner = nullptr;
    for (Entity* e = &c.entity(); e && !owner; e = e->parent())
        for (RigidBody* rb : e->getAll<RigidBody>())
            if (rb->id_ && rb->system_ == this) {
                owner = rb;
                break;
            }
    ColliderDef def;
    c.describe(def);
    def.trigger = c.isTrigger;
    def.density = c.density;
    def.friction = c.friction;
    def.restitution = c.bounciness;
    def.group = c.collisionGroup;
    def.layer = c.entity().layer();
    def.userData = reinterpret_cast<uintptr_t>(&c);
    BodyId body;
    if (owner) {
        body = owner->id_;
        owner->colliders_.push_back(&c);
    } else {
        auto [pos, angle] = entityPose(c.entity());
        BodyDef bd;
        bd.position = pos;
        bd.angle = angle;
        body = c.ownBody_ = world_.createBody(bd);
    }
    c.owner_ = owner;
    c.layer_ = def.layer;
    c.placement_ = def.placement = bodyFrame(world_, body).inverse() * shapeToWorld(c);
    c.id_ = world_.createCollider(body, def);
    if (!c.id_)
        Log::error("physics: collider on '" + c.entity().name() + "' has a degenerate shape and is left out");
}

void PhysicsSystem::unbuild(Collider& c) {
    if (c.owner_) std::erase(c.owner_->colliders_, &c);
    world_.destroyCollider(c.id_);
    world_.destroyBody(c.ownBody_);
    c.id_ = {};
    c.ownBody_ = {};
    c.owner_ = nullptr;
}

void PhysicsSystem::syncTransforms() {
    if (!engine_) return;
    // Destroyed since the last sync (their hooks come at the end of the frame): out of the step now, and a
    // collider without exit events.
    if (engine_->destructions() != destructions_) {
        destructions_ = engine_->destructions();
        for (RigidBody* rb : bodies_)
            if (!rb->isAlive()) world_.setBodyEnabled(rb->id_, false);
        for (Collider* c : colliders_)
            if (c->id_ && !c->isAlive()) unbuild(*c);
    }
    engine_->takeMovedEntities(moved_);
    for (Entity* e : moved_)
        if (e->isAlive()) markMoved(*e, *e);
    for (const Ref<Entity>& e : carried_)
        if (Entity* alive = e.get()) markMoved(*alive, *alive);
    carried_.clear();
    // Bodies first: a collider is placed relative to its body.
    for (RigidBody* rb : dirtyBodies_) place(*rb);
    dirtyBodies_.clear();
    for (Collider* c : dirtyColliders_) place(*c);
    dirtyColliders_.clear();
}

// `moved` changed its transform or layer, so whatever is on it or below it may have moved too: a body is
// placed again, and so are the colliders on it (`place(RigidBody&)`); a collider is placed again by itself
// when it has a static body of its own or when `moved` lies between it and its body.
void PhysicsSystem::markMoved(Entity& e, const Entity& moved) {
    if (auto it = parts_.find(&e); it != parts_.end()) {
        for (RigidBody* rb : it->second.bodies) {
            // A body's own write-back is no move of its entity.
            if (&e == &moved && rb->syncedVersion_ == e.transformVersion()) continue;
            if (!rb->dirty_) {
                rb->dirty_ = true;
                dirtyBodies_.push_back(rb);
            }
        }
        for (Collider* c : it->second.colliders) {
            if (c->dirty_) continue;
            if (RigidBody* owner = c->owner_) {
                bool bodyBelowMoved = false;
                for (const Entity* p = &owner->entity(); p && !bodyBelowMoved; p = p->parent())
                    bodyBelowMoved = p == &moved;
                if (bodyBelowMoved) continue;
            }
            c->dirty_ = true;
            dirtyColliders_.push_back(c);
        }
    }
    for (Entity* child : e.children()) markMoved(*child, moved);
}

void PhysicsSystem::place(RigidBody& rb) {
    rb.dirty_ = false;
    if (!rb.id_ || !rb.isAlive()) return;
    Entity& e = rb.entity();
    auto [pos, angle] = entityPose(e);
    world_.setTransform(rb.id_, pos, angle);
    rb.syncedVersion_ = e.transformVersion();
    rb.z_ = e.position().z;
    // Its colliders keep their places on the body, unless a scale or an offset on the way changed them.
    for (Collider* c : rb.colliders_)
        if (!c->dirty_) {
            c->dirty_ = true;
            dirtyColliders_.push_back(c);
        }
}

void PhysicsSystem::place(Collider& c) {
    c.dirty_ = false;
    if (!c.id_ || !c.isAlive()) return;
    if (int layer = c.entity().layer(); layer != c.layer_) {
        world_.setColliderLayer(c.id_, layer);
        c.layer_ = layer;
    }
    Affine2 toWorld = c.entity().localToWorld();
    BodyId body;
    if (RigidBody* owner = c.owner_) {
        body = owner->id_;
    } else {
        // Its own body takes the entity's position and rotation (entityPose, with the frame made once).
        world_.setTransform(c.ownBody_, {toWorld.tx, toWorld.ty}, c.entity().rotation());
        body = c.ownBody_;
    }
    Affine2 placement = bodyFrame(world_, body).inverse() * toWorld * Affine2::fromTRS(c.offset, 0, {1, 1});
    if (!nearlyEqual(placement, c.placement_) && world_.setPlacement(c.id_, placement)) c.placement_ = placement;
}

void PhysicsSystem::writeBack() {
    for (const MovedBody& m : world_.movedBodies()) {
        auto* rb = reinterpret_cast<RigidBody*>(m.userData);
        if (!rb || !rb->isActiveAndEnabled()) continue;
        Entity& e = rb->entity();
        e.setPosition({m.position.x, m.position.y, rb->z_});
        e.setRotation(m.angle);
        rb->syncedVersion_ = e.transformVersion();
    }
}

void PhysicsSystem::dispatch() {
    for (const CollisionEvent& ev : world_.collisionEvents()) {
        Collider* a = colliderOf(world_, ev.a);
        Collider* b = colliderOf(world_, ev.b);
        if (!a || !b) continue;
        auto tell = [&](Collider& self, Collider& other, float sign) {
            Collision col;
            col.collider = &self;
            col.otherCollider = &other;
            col.relativeVelocity = ev.relativeVelocity * sign;
            col.contactCount = ev.pointCount;
            for (size_t i = 0; i < 2; ++i) col.contacts[i] = {ev.points[i], ev.normal * -sign};
            deliver(self, other, kHookCollision, handlerObserver_, [&](Component& c) { c.onCollisionStart(col); });
        };
        tell(*a, *b, 1);
        tell(*b, *a, -1);
    }
    for (const TriggerEvent& ev : world_.triggerEvents()) {
        Collider* t = colliderOf(world_, ev.trigger);
        Collider* o = colliderOf(world_, ev.other);
        if (!t || !o) continue;
        auto tell = [&](Collider& self, Collider& other) {
            deliver(self, other, kHookTrigger, handlerObserver_, [&](Component& c) {
                if (ev.enter)
                    c.onTriggerEnter(other);
                else
                    c.onTriggerExit(other);
            });
        };
        tell(*t, *o);
        tell(*o, *t);
    }
}

void PhysicsSystem::fixedStep(Engine&, float dt) {
    syncTransforms();
    world_.step(dt);
    writeBack();
    // The engine's moved list now holds the write-backs alone: they are no moves of their entities, but
    // what hangs below a written entity has moved with it and is placed at the next sync.
    if (engine_) {
        engine_->takeMovedEntities(moved_);
        for (Entity* e : moved_)
            if (!e->children().empty()) carried_.emplace_back(e);
    }
    dispatch();
}

}  // namespace engine
