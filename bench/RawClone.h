// A raw Box2D world kept equal to the game's own, for the figures that compare our physics layer with Box2D
// alone: the same bodies, shapes, joints, positions and velocities, with layers as filter bits (category =
// the layer's bit, mask = the layers it touches, a ragdoll's group as a negative group index) and triggers
// as sensors, stepped with the same iterations and asked the same ray casts and point tests.
//
// `sync` brings the clone to the state of the game's world as it is about to step: bodies, shapes and joints
// that came or went are made or removed, and any position, velocity or flag that differs is set. Nothing is
// set where the clone already agrees, so a clone that evolves exactly as the game's world costs its step
// nothing extra; where Box2D's internal order makes them drift apart by rounding, the next sync puts the
// clone back on the game's state, so both always step the same world. A static body the game moved is
// different: raw Box2D moves it too, with SetTransform, so those moves are kept for `step`, which makes
// them before stepping (and is timed with them).
//
// Trigger pairs where neither body is dynamic are where the two differ in kind: Box2D makes no contact
// between them (the player's reach area, a static trigger the game moves with the player, listing the
// enemies that stand on static bodies). A raw Box2D program has two ways to learn of them: put such a
// trigger on a dynamic body with gravity scale 0 that never sleeps and read Box2D's sensor contacts, or
// ask the tree after each step. On this game's world the first costs the step about twice what the
// second does (every moved sensor body is solved, synchronised and has its contacts updated each step),
// so the clone does the second, as a raw program would write it: after its step, each static body the
// game moved this step (and each awake kinematic one, and each static or kinematic one made, switched on
// or given other shapes or filters since the last step) has every fixture that could meet one of the other
// kind (a sensor and a static or kinematic collider of a layer it touches, or a solid one and such a
// sensor) looked up with QueryAABB and tested with b2TestOverlap; the pairs found are kept sorted and
// compared with the last step's, which gives the enters and exits. Pairs with a dynamic body are Box2D's
// own sensor contacts on both sides.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace bench {

class RawClone {
  public:
    /// An empty clone with the game's gravity and solver iterations.
    RawClone(b2Vec2 gravity, int velocityIterations, int positionIterations)
        : world_(gravity), velocityIterations_(velocityIterations), positionIterations_(positionIterations) {
        world_.SetContactListener(&listener_);
    }

    /// Makes the clone equal to `ours`, whose colliders `defs` describes.
    void sync(const b2World& ours, const engine::PhysicsWorld& defs) {
        world_.SetAllowSleeping(ours.GetAllowSleeping());
        for (auto& [body, copy] : bodies_) copy.seen = false;
        // Box2D lists the newest body first: make new ones oldest first, as the game made them.
        std::vector<const b2Body*> fresh;
        for (const b2Body* b = ours.GetBodyList(); b; b = b->GetNext()) {
            auto it = bodies_.find(b);
            if (it == bodies_.end())
                fresh.push_back(b);
            else
                it->second.seen = true;
        }
        for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) create(**it);
        for (auto it = bodies_.begin(); it != bodies_.end();) {
            if (it->second.seen) {
                ++it;
                continue;
            }
            forgetJointsOf(it->second.clone);
            forgetPairsOf(it->second.clone);
            std::erase(changed_, it->second.clone);
            std::erase_if(teleports_, [&](const Teleport& t) { return t.body == it->second.clone; });
            world_.DestroyBody(it->second.clone);
            it = bodies_.erase(it);
        }
        for (const b2Body* b = ours.GetBodyList(); b; b = b->GetNext()) update(*b, bodies_.at(b), defs);
        syncJoints(ours);
        fixedSensorLayers_ = fixedSolidLayers_ = 0;
        kinematic_.clear();
        for (const b2Body* b = world_.GetBodyList(); b; b = b->GetNext()) {
            if (b->GetType() == b2_kinematicBody) kinematic_.push_back(b);
            if (b->GetType() != b2_dynamicBody && b->IsEnabled())
                for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                    (f->IsSensor() ? fixedSensorLayers_ : fixedSolidLayers_) |= f->GetFilterData().categoryBits;
        }
    }

    /// One step of the clone, as the game steps its world, after moving the static bodies the game moved.
    void step(float dt) {
        for (const Teleport& t : teleports_) t.body->SetTransform(t.position, t.angle);
        world_.Step(dt, velocityIterations_, positionIterations_);
        findFixedPairs();
        teleports_.clear();
    }

    /// Trigger pairs with no dynamic body overlapping after the last step (see the top).
    size_t fixedPairCount() const { return pairs_.size(); }
    /// Such pairs that began since the clone was made.
    long long fixedPairsBegun() const { return pairsBegun_; }

    /// A ray's nearest hit: the fraction along the ray, the point and the surface normal.
    struct Hit {
        float fraction;
        b2Vec2 point, normal;
    };
    /// The nearest fixture on `mask` along the ray (sensors only with `hitTriggers`), as a raw program
    /// would cast it.
    std::optional<Hit> raycast(engine::Vec2 origin, engine::Vec2 unitDirection, float length,
                               engine::LayerMask mask, bool hitTriggers) const {
        Closest c(mask.bits, hitTriggers);
        b2Vec2 p1{origin.x, origin.y};
        world_.RayCast(&c, p1, p1 + length * b2Vec2{unitDirection.x, unitDirection.y});
        return c.hit ? std::optional<Hit>(c.best) : std::nullopt;
    }

    /// Whether a fixture on `mask` contains `point`.
    bool overlapPoint(engine::Vec2 point, engine::LayerMask mask, bool hitTriggers) const {
        PointTest q(mask.bits, hitTriggers, {point.x, point.y});
        b2AABB box{q.point, q.point};
        world_.QueryAABB(&q, box);
        return q.found;
    }

    /// Bodies in the clone (a check that it follows the game's world).
    int bodyCount() const { return world_.GetBodyCount(); }
    /// Joints in the clone.
    int jointCount() const { return world_.GetJointCount(); }
    /// Contacts that began touching in the clone, sensors included.
    long long contactsBegun() const { return listener_.begun; }

  private:
    struct Listener : b2ContactListener {
        long long begun = 0;
        void BeginContact(b2Contact*) override { ++begun; }
    };
    struct Closest : b2RayCastCallback {
        uint32_t mask;
        bool sensors;
        bool hit = false;
        Hit best{};
        Closest(uint32_t m, bool s) : mask(m), sensors(s) {}
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fr) override {
            if ((f->GetFilterData().categoryBits & mask) == 0 || (f->IsSensor() && !sensors)) return -1;
            hit = true;
            best = {fr, point, normal};
            return fr;
        }
    };
    struct PointTest : b2QueryCallback {
        uint32_t mask;
        bool sensors;
        b2Vec2 point;
        bool found = false;
        PointTest(uint32_t m, bool s, b2Vec2 p) : mask(m), sensors(s), point(p) {}
        bool ReportFixture(b2Fixture* f) override {
            if ((f->GetFilterData().categoryBits & mask) == 0 || (f->IsSensor() && !sensors)) return true;
            if (f->TestPoint(point)) found = true;
            return !found;
        }
    };
    // A fixture of a moved static or kinematic body against the static and kinematic fixtures of the
    // other kind that Box2D's filter lets it meet.
    struct FixedPairQuery : b2QueryCallback {
        const b2Fixture* me;
        std::vector<std::pair<const b2Fixture*, const b2Fixture*>>* out;
        bool ReportFixture(b2Fixture* f) override {
            if (f->GetBody() == me->GetBody() || f->GetBody()->GetType() == b2_dynamicBody) return true;
            if (f->IsSensor() == me->IsSensor() && !me->IsSensor()) return true;
            const b2Filter& a = me->GetFilterData();
            const b2Filter& b = f->GetFilterData();
            bool meets = a.groupIndex == b.groupIndex && a.groupIndex != 0
                             ? a.groupIndex > 0
                             : (a.maskBits & b.categoryBits) != 0 && (a.categoryBits & b.maskBits) != 0;
            if (!meets) return true;
            for (int32 i = 0; i < me->GetShape()->GetChildCount(); ++i)
                for (int32 j = 0; j < f->GetShape()->GetChildCount(); ++j)
                    if (b2TestOverlap(me->GetShape(), i, f->GetShape(), j, me->GetBody()->GetTransform(),
                                      f->GetBody()->GetTransform())) {
                        out->push_back(me < f ? std::pair{me, static_cast<const b2Fixture*>(f)}
                                              : std::pair{static_cast<const b2Fixture*>(f), me});
                        return true;
                    }
            return true;
        }
    };

    static bool moving(const b2Body& b) { return b.GetType() == b2_kinematicBody && b.IsAwake(); }

    void findFixedPairs() {
        found_.clear();
        auto look = [&](const b2Body& b) {
            for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
                uint16 others = f->IsSensor() ? fixedSensorLayers_ | fixedSolidLayers_ : fixedSensorLayers_;
                if (!(f->GetFilterData().maskBits & others)) continue;
                FixedPairQuery q;
                q.me = f;
                q.out = &found_;
                for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) world_.QueryAABB(&q, f->GetAABB(i));
            }
        };
        for (const Teleport& t : teleports_)
            if (t.body->IsEnabled()) look(*t.body);
        for (const b2Body* b : changed_)
            if (b->GetType() != b2_dynamicBody && b->IsEnabled()) look(*b);
        for (const b2Body* b : kinematic_)
            if (moving(*b) && b->IsEnabled()) look(*b);
        // Pairs of bodies that did not move stand; those of moved ones are what was just found.
        auto moved = [&](const b2Fixture* f) {
            const b2Body* b = f->GetBody();
            if (moving(*b) || std::find(changed_.begin(), changed_.end(), b) != changed_.end()) return true;
            return std::any_of(teleports_.begin(), teleports_.end(), [&](const Teleport& t) { return t.body == b; });
        };
        kept_.clear();
        for (const auto& p : pairs_)
            if (!moved(p.first) && !moved(p.second)) kept_.push_back(p);
        kept_.insert(kept_.end(), found_.begin(), found_.end());
        std::sort(kept_.begin(), kept_.end());
        kept_.erase(std::unique(kept_.begin(), kept_.end()), kept_.end());
        for (const auto& p : kept_)
            if (!std::binary_search(pairs_.begin(), pairs_.end(), p)) ++pairsBegun_;
        pairs_.swap(kept_);
        changed_.clear();
    }

    // What a clone fixture was made from; a difference rebuilds the body's fixtures.
    struct FixtureKey {
        const b2Fixture* ours;
        b2Shape::Type type;
        std::vector<b2Vec2> points;
        float radius;
        bool sensor;
        float density, friction, restitution;
        b2Filter filter;
        bool operator==(const FixtureKey& o) const {
            return ours == o.ours && type == o.type && points.size() == o.points.size() &&
                   std::memcmp(points.data(), o.points.data(), points.size() * sizeof(b2Vec2)) == 0 &&
                   radius == o.radius && sensor == o.sensor && density == o.density && friction == o.friction &&
                   restitution == o.restitution && filter.categoryBits == o.filter.categoryBits &&
                   filter.maskBits == o.filter.maskBits && filter.groupIndex == o.filter.groupIndex;
        }
    };
    struct BodyCopy {
        b2Body* clone = nullptr;
        std::vector<FixtureKey> fixtures;
        bool seen = true;
    };
    struct Teleport {
        b2Body* body;
        b2Vec2 position;
        float angle;
    };

    static b2Filter filterOf(const engine::ColliderDef& def, const engine::PhysicsWorld& defs) {
        if (def.layer >= 16) throw std::runtime_error("the raw clone has 16 filter bits; layer " +
                                                      std::to_string(def.layer) + " does not fit");
        b2Filter f;
        f.categoryBits = def.enabled ? static_cast<uint16>(1u << def.layer) : 0;
        f.maskBits = def.enabled ? static_cast<uint16>(defs.matrix().masks[static_cast<size_t>(def.layer)]) : 0;
        f.groupIndex = static_cast<int16>(def.group);
        return f;
    }

    static FixtureKey keyOf(const b2Fixture& f, const engine::PhysicsWorld& defs) {
        const engine::ColliderDef* def = defs.definitionOf(f);
        if (!def) throw std::runtime_error("a fixture the physics world does not know");
        FixtureKey k{&f, f.GetType(), {}, f.GetShape()->m_radius, f.IsSensor(), f.GetDensity(),
                     f.GetFriction(), f.GetRestitution(), filterOf(*def, defs)};
        switch (f.GetType()) {
            case b2Shape::e_circle:
                k.points.push_back(static_cast<const b2CircleShape*>(f.GetShape())->m_p);
                break;
            case b2Shape::e_polygon: {
                auto* s = static_cast<const b2PolygonShape*>(f.GetShape());
                k.points.assign(s->m_vertices, s->m_vertices + s->m_count);
                break;
            }
            case b2Shape::e_edge: {
                auto* s = static_cast<const b2EdgeShape*>(f.GetShape());
                k.points = {s->m_vertex0, s->m_vertex1, s->m_vertex2, s->m_vertex3};
                break;
            }
            case b2Shape::e_chain: {
                auto* s = static_cast<const b2ChainShape*>(f.GetShape());
                k.points.assign(s->m_vertices, s->m_vertices + s->m_count);
                k.points.push_back(s->m_prevVertex);
                k.points.push_back(s->m_nextVertex);
                break;
            }
            case b2Shape::e_typeCount:
                break;
        }
        return k;
    }

    void create(const b2Body& b) {
        b2BodyDef d;
        d.type = b.GetType();
        d.position = b.GetPosition();
        d.angle = b.GetAngle();
        d.linearVelocity = b.GetLinearVelocity();
        d.angularVelocity = b.GetAngularVelocity();
        d.linearDamping = b.GetLinearDamping();
        d.angularDamping = b.GetAngularDamping();
        d.allowSleep = b.IsSleepingAllowed();
        d.awake = b.IsAwake();
        d.fixedRotation = b.IsFixedRotation();
        d.bullet = b.IsBullet();
        d.enabled = b.IsEnabled();
        d.gravityScale = b.GetGravityScale();
        bodies_[&b].clone = world_.CreateBody(&d);
    }

    void rebuildFixtures(const b2Body& b, BodyCopy& copy, std::vector<FixtureKey>&& keys) {
        forgetPairsOf(copy.clone);
        while (b2Fixture* f = copy.clone->GetFixtureList()) copy.clone->DestroyFixture(f);
        // Box2D lists the newest fixture first: make them oldest first.
        std::vector<const b2Fixture*> ours;
        for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) ours.push_back(f);
        for (auto it = ours.rbegin(); it != ours.rend(); ++it) {
            const b2Fixture& f = **it;
            const FixtureKey& k = keys[static_cast<size_t>(it - ours.rbegin())];
            b2FixtureDef fd;
            fd.density = k.density;
            fd.friction = k.friction;
            fd.restitution = k.restitution;
            fd.isSensor = k.sensor;
            fd.filter = k.filter;
            b2ChainShape chain;
            if (f.GetType() == b2Shape::e_chain) {
                auto* s = static_cast<const b2ChainShape*>(f.GetShape());
                chain.CreateChain(s->m_vertices, s->m_count, s->m_prevVertex, s->m_nextVertex);
                fd.shape = &chain;
            } else {
                fd.shape = f.GetShape();  // circles, polygons and edges are plain values Box2D copies
            }
            copy.clone->CreateFixture(&fd);
        }
        copy.fixtures = std::move(keys);
        changed_.push_back(copy.clone);
    }

    void update(const b2Body& b, BodyCopy& copy, const engine::PhysicsWorld& defs) {
        b2Body& c = *copy.clone;
        std::vector<FixtureKey> keys;
        std::vector<const b2Fixture*> ours;
        for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) ours.push_back(f);
        for (auto it = ours.rbegin(); it != ours.rend(); ++it) keys.push_back(keyOf(**it, defs));
        if (keys != copy.fixtures) rebuildFixtures(b, copy, std::move(keys));
        if (c.GetType() != b.GetType()) c.SetType(b.GetType());
        if (c.IsEnabled() != b.IsEnabled()) {
            c.SetEnabled(b.IsEnabled());
            changed_.push_back(&c);
        }
        if (c.GetPosition() != b.GetPosition() || c.GetAngle() != b.GetAngle()) {
            if (b.GetType() == b2_staticBody)
                teleports_.push_back({&c, b.GetPosition(), b.GetAngle()});
            else
                c.SetTransform(b.GetPosition(), b.GetAngle());
        }
        b2MassData mine, theirs;
        c.GetMassData(&mine);
        b.GetMassData(&theirs);
        if (mine.mass != theirs.mass || mine.I != theirs.I || mine.center != theirs.center) c.SetMassData(&theirs);
        if (c.GetGravityScale() != b.GetGravityScale()) c.SetGravityScale(b.GetGravityScale());
        if (c.GetLinearDamping() != b.GetLinearDamping()) c.SetLinearDamping(b.GetLinearDamping());
        if (c.GetAngularDamping() != b.GetAngularDamping()) c.SetAngularDamping(b.GetAngularDamping());
        if (c.IsBullet() != b.IsBullet()) c.SetBullet(b.IsBullet());
        if (c.IsFixedRotation() != b.IsFixedRotation()) c.SetFixedRotation(b.IsFixedRotation());
        if (c.GetLinearVelocity() != b.GetLinearVelocity()) c.SetLinearVelocity(b.GetLinearVelocity());
        if (c.GetAngularVelocity() != b.GetAngularVelocity()) c.SetAngularVelocity(b.GetAngularVelocity());
        if (c.IsAwake() != b.IsAwake()) c.SetAwake(b.IsAwake());
    }

    void forgetPairsOf(const b2Body* clone) {
        std::erase_if(pairs_, [&](const auto& p) {
            return p.first->GetBody() == clone || p.second->GetBody() == clone;
        });
    }

    void forgetJointsOf(b2Body* clone) {
        for (b2JointEdge* e = clone->GetJointList(); e; e = e->next)
            for (auto it = joints_.begin(); it != joints_.end(); ++it)
                if (it->second == e->joint) {
                    joints_.erase(it);
                    break;
                }
    }

    void syncJoints(const b2World& ours) {
        std::unordered_map<const b2Joint*, b2Joint*> kept;
        for (const b2Joint* j = ours.GetJointList(); j; j = j->GetNext()) {
            if (j->GetType() != e_revoluteJoint) throw std::runtime_error("the raw clone copies revolute joints only");
            // Box2D 2.4 names a joint's bodies only through a non-const joint.
            auto* r = static_cast<b2RevoluteJoint*>(const_cast<b2Joint*>(j));
            b2Body* a = bodies_.at(r->GetBodyA()).clone;
            b2Body* b = bodies_.at(r->GetBodyB()).clone;
            auto it = joints_.find(j);
            if (it != joints_.end() && it->second->GetBodyA() == a && it->second->GetBodyB() == b) {
                kept[j] = it->second;
                joints_.erase(it);
                continue;
            }
            b2RevoluteJointDef d;
            d.bodyA = a;
            d.bodyB = b;
            d.localAnchorA = r->GetLocalAnchorA();
            d.localAnchorB = r->GetLocalAnchorB();
            d.referenceAngle = r->GetReferenceAngle();
            d.enableLimit = r->IsLimitEnabled();
            d.lowerAngle = r->GetLowerLimit();
            d.upperAngle = r->GetUpperLimit();
            d.collideConnected = r->GetCollideConnected();
            kept[j] = world_.CreateJoint(&d);
        }
        for (auto& [ourJoint, clone] : joints_) world_.DestroyJoint(clone);
        joints_.swap(kept);
    }

    b2World world_;
    int velocityIterations_, positionIterations_;
    Listener listener_;
    std::unordered_map<const b2Body*, BodyCopy> bodies_;
    std::unordered_map<const b2Joint*, b2Joint*> joints_;
    std::vector<Teleport> teleports_;
    std::vector<std::pair<const b2Fixture*, const b2Fixture*>> pairs_, found_, kept_;
    // What a raw program knows of its own world without looking: the layers of its static and kinematic
    // sensors and solids, and its kinematic bodies (kept up by `sync`, outside the timed step).
    uint16 fixedSensorLayers_ = 0, fixedSolidLayers_ = 0;
    std::vector<const b2Body*> kinematic_;
    std::vector<const b2Body*> changed_;  // made, given other shapes or filters, switched on or off
    long long pairsBegun_ = 0;
};

}  // namespace bench
