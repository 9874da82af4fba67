#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

// Farthest a body or shape point may lie from the origin, metres. Box2D is tuned for a world of a few
// kilometres; at a million metres a float no longer tells centimetres apart, and beyond float range (or at
// NaN) its asserts abort the game. Content is bounded far tighter; this catches what transforms compose.
constexpr float kMaxCoordinate = 1e6f;

bool usable(float v, float limit = kMaxCoordinate) { return std::isfinite(v) && std::fabs(v) <= limit; }
bool usable(const b2Vec2& v) { return usable(v.x) && usable(v.y); }
bool usable(Vec2 v) { return usable(v.x) && usable(v.y); }

b2BodyType toB2(BodyType type) {
    switch (type) {
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Dynamic:
            return b2_dynamicBody;
    }
    return b2_staticBody;
}

BodyType fromB2(b2BodyType type) {
    switch (type) {
        case b2_staticBody:
            return BodyType::Static;
        case b2_kinematicBody:
            return BodyType::Kinematic;
        case b2_dynamicBody:
            return BodyType::Dynamic;
    }
    return BodyType::Static;
}

uint64_t pairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a; }

// Box2D welds polygon points closer than this (b2PolygonShape::Set), so we judge degeneracy the same way.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;
// Smallest polygon area accepted, m²; below it Box2D's centroid computation asserts.
constexpr float kMinPolygonArea = 1e-6f;

float cross3(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull (monotone chain) of points after welding near-duplicates; empty when fewer than 3 remain or
// the area is too small.
std::vector<b2Vec2> convexHull(std::vector<b2Vec2> pts) {
    std::vector<b2Vec2> welded;
    for (const b2Vec2& p : pts) {
        bool unique = true;
        for (const b2Vec2& q : welded)
            if (b2DistanceSquared(p, q) < kWeldDistance * kWeldDistance) unique = false;
        if (unique) welded.push_back(p);
    }
    if (welded.size() < 3) return {};
    std::sort(welded.begin(), welded.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(welded.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < welded.size(); ++i) {
        while (k >= 2 && cross3(hull[k - 2], hull[k - 1], welded[i]) <= 0) --k;
        hull[k++] = welded[i];
    }
    for (size_t i = welded.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross3(hull[k - 2], hull[k - 1], welded[i - 1]) <= 0) --k;
        hull[k++] = welded[i - 1];
    }
    hull.resize(k - 1);
    if (hull.size() < 3) return {};
    float area = 0;
    for (size_t i = 0; i < hull.size(); ++i) area += b2Cross(hull[i], hull[(i + 1) % hull.size()]);
    if (area * 0.5f < kMinPolygonArea) return {};
    return hull;
}

float meanScale(const Affine2& m) {
    return 0.5f * (std::sqrt(m.a * m.a + m.b * m.b) + std::sqrt(m.c * m.c + m.d * m.d));
}

}  // namespace

void CollisionMatrix::set(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    if (collide) {
        masks[ua] |= 1u << b;
        masks[ub] |= 1u << a;
    } else {
        masks[ua] &= ~(1u << b);
        masks[ub] &= ~(1u << a);
    }
}

struct PhysicsWorld::Impl : b2ContactFilter, b2ContactListener {
    struct BodySlot {
        b2Body* body = nullptr;
        uint32_t generation = 1;
        float mass = 0;
        uintptr_t userData = 0;
        std::vector<uint32_t> colliders;
    };
    struct ColliderSlot {
        b2Fixture* fixture = nullptr;
        uint32_t generation = 1;
        uint32_t body = 0;
        bool dirty = false;  // moved or changed since the last trigger update
        ColliderDef def;
    };
    struct JointSlot {
        b2RevoluteJoint* joint = nullptr;
        uint32_t generation = 1;
        uint64_t sequence = 0;  // creation order: a ragdoll makes a parent's joint before its children's
        // The joint's own reference angle and limits, radians, kept here so the limit check after each
        // step reads them without a call into the library.
        float reference = 0, lower = 0, upper = 0;
    };

    b2World world;
    CollisionMatrix matrix;
    int velocityIterations = 8, positionIterations = 3;
    int lastGroup = 0;
    std::vector<BodySlot> bodies;
    std::vector<ColliderSlot> colliders;
    std::vector<JointSlot> joints;
    std::vector<uint32_t> freeBodies, freeColliders, freeJoints;
    std::vector<uint32_t> jointOrder;  // live joints by sequence, rebuilt when joints come or go
    bool jointOrderDirty = false;
    uint64_t jointSequence = 0;
    std::vector<uint32_t> triggers;  // slot indices of trigger colliders
    std::vector<uint32_t> dirty;     // slot indices of colliders marked dirty (a slot may repeat)
    std::vector<uint32_t> moving;    // slot indices of kinematic and dynamic bodies
    std::vector<MovedBody> moved;
    std::vector<uint64_t> pairs, current, changed;
    // Colliders on static and kinematic bodies by layer, triggers and solids apart: what a moved collider
    // on such a body is tested against (see updateTriggers). Rebuilt when a collider comes, goes, changes
    // layer or its body changes type.
    std::array<std::vector<uint32_t>, 32> fixedTriggers, fixedSolids;
    bool fixedStale = true;
    std::vector<CollisionEvent> collisionEvents;
    std::vector<TriggerEvent> triggerEvents;
    size_t liveBodies = 0, liveColliders = 0;
    PhysicsWorldObserver* observer = nullptr;

    explicit Impl(Vec2 gravity) : world(toB2(gravity)) {
        world.SetContactFilter(this);
        world.SetContactListener(this);
    }

    BodySlot* body(BodyId id) {
        if (!id || id.index >= bodies.size()) return nullptr;
        BodySlot& s = bodies[id.index];
        return s.body && s.generation == id.generation ? &s : nullptr;
    }
    ColliderSlot* collider(ColliderId id) {
        if (!id || id.index >= colliders.size()) return nullptr;
        ColliderSlot& s = colliders[id.index];
        return s.fixture && s.generation == id.generation ? &s : nullptr;
    }
    ColliderId colliderId(uint32_t index) const { return {index, colliders[index].generation}; }
    ColliderSlot& slotOf(b2Fixture* f) { return colliders[f->GetUserData().pointer]; }

    bool active(const ColliderSlot& s) const { return s.def.enabled && s.fixture->GetBody()->IsEnabled(); }

    bool pairAllowed(const ColliderSlot& a, const ColliderSlot& b) const {
        if (!a.def.enabled || !b.def.enabled) return false;
        if (a.def.group != 0 && a.def.group == b.def.group) return false;
        return matrix.collides(a.def.layer, b.def.layer);
    }

    // Box2D asks before making a contact (a sensor contact for a trigger, whose overlap we test after the
    // step).
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override { return pairAllowed(slotOf(fa), slotOf(fb)); }

    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) return;  // triggers report after the step, from updateTriggers
        CollisionEvent e;
        e.a = colliderId(static_cast<uint32_t>(fa->GetUserData().pointer));
        e.b = colliderId(static_cast<uint32_t>(fb->GetUserData().pointer));
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.normal = fromB2(wm.normal);
        e.pointCount = std::clamp(contact->GetManifold()->pointCount, 0, 2);
        for (int i = 0; i < e.pointCount; ++i) e.points[static_cast<size_t>(i)] = fromB2(wm.points[i]);
        b2Vec2 at = e.pointCount > 0 ? wm.points[0] : fa->GetBody()->GetWorldCenter();
        e.relativeVelocity = fromB2(fb->GetBody()->GetLinearVelocityFromWorldPoint(at) -
                                    fa->GetBody()->GetLinearVelocityFromWorldPoint(at));
        collisionEvents.push_back(e);
    }

    // Builds the Box2D shape of a definition; false (after logging why) when it would be degenerate.
    template <class Fn>
    bool withShape(const ColliderDef& def, Fn&& use) {
        const Affine2& m = def.placement;
        auto map = [&](Vec2 p) { return toB2(m.apply(p)); };
        if (!usable(def.density, 1e9f) || def.density < 0 || !usable(def.friction, 1e9f) ||
            !usable(def.restitution, 1e9f)) {
            Log::error("physics: collider density, friction or bounciness is not a usable number");
            return false;
        }
        // Every point the shape is built from (the radius as a point too) must be finite and in the world.
        std::vector<Vec2> corners = def.points;
        corners.push_back({def.size.x * 0.5f, def.size.y * 0.5f});
        corners.push_back({-def.size.x * 0.5f, -def.size.y * 0.5f});
        corners.push_back({def.radius, def.radius});
        for (Vec2 p : corners)
            if (!usable(p) || !usable(map(p))) {
                Log::error("physics: collider shape lies beyond " + std::to_string(int(kMaxCoordinate)) +
                           " metres or is not finite");
                return false;
            }
        switch (def.shape) {
            case ShapeType::Box: {
                Vec2 h = def.size * 0.5f;
                std::vector<b2Vec2> hull =
                    convexHull({map({-h.x, -h.y}), map({h.x, -h.y}), map({h.x, h.y}), map({-h.x, h.y})});
                if (hull.empty()) {
                    Log::error("physics: box collider of size " + std::to_string(def.size.x) + " x " +
                               std::to_string(def.size.y) + " is degenerate");
                    return false;
                }
                b2PolygonShape shape;
                shape.Set(hull.data(), static_cast<int32>(hull.size()));
                use(shape);
                return true;
            }
            case ShapeType::Circle: {
                float r = def.radius * meanScale(m);
                if (!(r > b2_linearSlop)) {
                    Log::error("physics: circle collider radius " + std::to_string(r) + " is too small");
                    return false;
                }
                b2CircleShape shape;
                shape.m_p = map({0, 0});
                shape.m_radius = r;
                use(shape);
                return true;
            }
            case ShapeType::Polygon: {
                if (def.points.size() < 3 || def.points.size() > b2_maxPolygonVertices) {
                    Log::error("physics: polygon collider needs 3 to 8 points, has " +
                               std::to_string(def.points.size()));
                    return false;
                }
                std::vector<b2Vec2> pts;
                for (Vec2 p : def.points) pts.push_back(map(p));
                std::vector<b2Vec2> hull = convexHull(pts);
                if (hull.empty()) {
                    Log::error("physics: polygon collider is degenerate (its points enclose no area)");
                    return false;
                }
                b2PolygonShape shape;
                shape.Set(hull.data(), static_cast<int32>(hull.size()));
                use(shape);
                return true;
            }
            case ShapeType::Edge: {
                if (def.points.size() != 2 ||
                    b2Distance(map(def.points[0]), map(def.points[1])) <= b2_linearSlop) {
                    Log::error("physics: edge collider needs two distinct points");
                    return false;
                }
                b2EdgeShape shape;
                shape.SetTwoSided(map(def.points[0]), map(def.points[1]));
                use(shape);
                return true;
            }
            case ShapeType::Chain: {
                size_t need = def.loop ? 3 : 2;
                std::vector<b2Vec2> pts;
                for (Vec2 p : def.points) pts.push_back(map(p));
                // A mirror turns the chain inside out; reversing keeps its solid side where it was.
                if (m.determinant() < 0) std::reverse(pts.begin(), pts.end());
                bool ok = pts.size() >= need;
                for (size_t i = 1; ok && i < pts.size(); ++i)
                    if (b2DistanceSquared(pts[i - 1], pts[i]) <= b2_linearSlop * b2_linearSlop) ok = false;
                if (!ok) {
                    Log::error("physics: chain collider needs " + std::to_string(need) +
                               " or more points with no two neighbours at the same place");
                    return false;
                }
                b2ChainShape shape;
                if (def.loop) {
                    shape.CreateLoop(pts.data(), static_cast<int32>(pts.size()));
                } else {
                    b2Vec2 prev = pts[0] + (pts[0] - pts[1]);
                    b2Vec2 next = pts.back() + (pts.back() - pts[pts.size() - 2]);
                    shape.CreateChain(pts.data(), static_cast<int32>(pts.size()), prev, next);
                }
                use(shape);
                return true;
            }
        }
        return false;
    }

    b2Fixture* makeFixture(b2Body* b, const ColliderDef& def, uint32_t index) {
        b2Fixture* made = nullptr;
        withShape(def, [&](const b2Shape& shape) {
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.density = def.density;
            fd.friction = def.friction;
            fd.restitution = def.restitution;
            fd.isSensor = def.trigger;
            fd.userData.pointer = index;
            made = b->CreateFixture(&fd);
        });
        return made;
    }

    void applyMass(BodySlot& s) {
        if (s.mass <= 0 || s.body->GetType() != b2_dynamicBody) return;
        b2MassData md;
        s.body->GetMassData(&md);
        if (md.mass > 0) {
            md.I *= s.mass / md.mass;
        } else {
            // No collider with area: give it the inertia of a 0.5 m disc so it can still turn.
            md.center.SetZero();
            md.I = 0.5f * s.mass * 0.25f;
        }
        md.mass = s.mass;
        s.body->SetMassData(&md);
    }

    void dropPairs(uint32_t index) {
        std::erase_if(pairs,
                      [index](uint64_t k) { return uint32_t(k >> 32) == index || uint32_t(k) == index; });
    }

    void markDirty(uint32_t index) {
        ColliderSlot& s = colliders[index];
        if (s.dirty) return;
        s.dirty = true;
        dirty.push_back(index);
    }
    void markDirty(const BodySlot& b) {
        for (uint32_t c : b.colliders) markDirty(c);
    }
    void noteType(uint32_t bodyIndex) {
        fixedStale = true;
        std::erase(moving, bodyIndex);
        if (bodies[bodyIndex].body->GetType() != b2_staticBody) moving.push_back(bodyIndex);
    }

    void freeCollider(uint32_t index) {
        ColliderSlot& s = colliders[index];
        if (s.def.trigger) std::erase(triggers, index);
        dropPairs(index);
        fixedStale = true;
        s.dirty = false;  // a stale index in `dirty` is skipped by its flag
        s.fixture = nullptr;
        s.def = ColliderDef{};
        ++s.generation;
        freeColliders.push_back(index);
        --liveColliders;
    }

    bool onDynamicBody(const ColliderSlot& s) const { return s.fixture->GetBody()->GetType() == b2_dynamicBody; }

    // The trigger pairs of a moved or changed collider. Those with a dynamic body are Box2D's sensor contacts
    // as well, except for a dynamic body moved after the step's contact search (a joint limit put back), so
    // only such a body's query looks at other dynamic bodies.
    struct OverlapQuery {
        Impl* impl;
        uint32_t index;
        int32 child;
        bool dynamic;
        bool QueryCallback(int32 proxyId) {
            auto* proxy = static_cast<b2FixtureProxy*>(
                impl->world.GetContactManager().m_broadPhase.GetUserData(proxyId));
            b2Fixture* f = proxy->fixture;
            ColliderSlot& me = impl->colliders[index];
            if (f->GetBody() == me.fixture->GetBody() || (!dynamic && f->GetBody()->GetType() == b2_dynamicBody))
                return true;
            auto otherIndex = static_cast<uint32_t>(f->GetUserData().pointer);
            ColliderSlot& o = impl->colliders[otherIndex];
            if ((!me.def.trigger && !o.def.trigger) || !impl->pairAllowed(me, o)) return true;
            if (b2TestOverlap(me.fixture->GetShape(), child, f->GetShape(), proxy->childIndex,
                              me.fixture->GetBody()->GetTransform(), f->GetBody()->GetTransform()))
                impl->current.push_back(pairKey(index, otherIndex));
            return true;
        }
    };

    void refreshFixed() {
        if (!fixedStale) return;
        fixedStale = false;
        for (auto& v : fixedTriggers) v.clear();
        for (auto& v : fixedSolids) v.clear();
        for (uint32_t i = 0; i < colliders.size(); ++i) {
            const ColliderSlot& s = colliders[i];
            if (!s.fixture || onDynamicBody(s)) continue;
            (s.def.trigger ? fixedTriggers : fixedSolids)[static_cast<size_t>(s.def.layer)].push_back(i);
        }
    }

    // Beyond this many static and kinematic colliders on the layers a moved one meets, walking Box2D's
    // tree is cheaper than trying each (a trigger that meets the level's ground).
    static constexpr size_t kMaxScanned = 48;
    // Box2D's overlap test counts shapes within 10 * b2_epsilon (about 1.2e-6 m) of each other as touching,
    // so boxes apart by more than a millimetre can never pass it; the tree's leaves are 0.1 m fatter still.
    static constexpr float kScanMargin = 1e-3f;

    // The world box a fixture's shape fills wholly, when it is an unturned box (most triggers): whatever
    // lies inside it overlaps the shape, with no need of Box2D's distance test, which finds a distance of 0
    // for it (and 0 passes that test).
    static std::optional<b2AABB> innerBox(const b2Fixture& f) {
        const b2Transform& xf = f.GetBody()->GetTransform();
        if (f.GetType() != b2Shape::e_polygon || xf.q.s != 0 || xf.q.c != 1) return std::nullopt;
        const auto& poly = *static_cast<const b2PolygonShape*>(f.GetShape());
        if (poly.m_count != 4) return std::nullopt;
        b2AABB box{poly.m_vertices[0], poly.m_vertices[0]};
        for (int32 i = 1; i < 4; ++i) {
            box.lowerBound = b2Min(box.lowerBound, poly.m_vertices[i]);
            box.upperBound = b2Max(box.upperBound, poly.m_vertices[i]);
        }
        // A box has each corner on two of its bounds.
        for (int32 i = 0; i < 4; ++i) {
            const b2Vec2& v = poly.m_vertices[i];
            if ((v.x != box.lowerBound.x && v.x != box.upperBound.x) ||
                (v.y != box.lowerBound.y && v.y != box.upperBound.y))
                return std::nullopt;
        }
        box.lowerBound += xf.p;
        box.upperBound += xf.p;
        return box;
    }
    static bool contains(const b2AABB& outer, const b2AABB& inner) {
        return outer.lowerBound.x < inner.lowerBound.x && outer.lowerBound.y < inner.lowerBound.y &&
               inner.upperBound.x < outer.upperBound.x && inner.upperBound.y < outer.upperBound.y;
    }

    // The trigger pairs of a moved collider on a static or kinematic body, from the colliders by layer: the
    // very pairs the tree query finds (every collider the overlap test can pass is within the margin of
    // its box), in another order, which the sort after makes the same.
    bool scanFixed(uint32_t index, uint32_t meets) {
        ColliderSlot& me = colliders[index];
        size_t count = 0;
        for (uint32_t bits = meets; bits; bits &= bits - 1) {
            auto layer = static_cast<size_t>(std::countr_zero(bits));
            count += fixedTriggers[layer].size() + (me.def.trigger ? fixedSolids[layer].size() : 0);
        }
        if (count > kMaxScanned) return false;
        const b2Body* myBody = me.fixture->GetBody();
        const b2Shape* myShape = me.fixture->GetShape();
        int32 myChildren = myShape->GetChildCount();
        std::optional<b2AABB> inside = innerBox(*me.fixture);
        auto tryOne = [&](uint32_t otherIndex) {
            ColliderSlot& o = colliders[otherIndex];
            const b2Body* body = o.fixture->GetBody();
            if (body == myBody || !body->IsEnabled() || !pairAllowed(me, o)) return;
            const b2Shape* shape = o.fixture->GetShape();
            for (int32 c = 0; c < myChildren; ++c) {
                b2AABB mine = me.fixture->GetAABB(c);
                mine.lowerBound -= b2Vec2(kScanMargin, kScanMargin);
                mine.upperBound += b2Vec2(kScanMargin, kScanMargin);
                for (int32 k = 0; k < shape->GetChildCount(); ++k) {
                    const b2AABB& theirs = o.fixture->GetAABB(k);
                    if (!b2TestOverlap(mine, theirs)) continue;
                    if ((inside && contains(*inside, theirs)) ||
                        b2TestOverlap(myShape, c, shape, k, myBody->GetTransform(), body->GetTransform()))
                        current.push_back(pairKey(index, otherIndex));
                }
            }
        };
        for (uint32_t bits = meets; bits; bits &= bits - 1) {
            auto layer = static_cast<size_t>(std::countr_zero(bits));
            for (uint32_t o : fixedTriggers[layer]) tryOne(o);
            if (me.def.trigger)
                for (uint32_t o : fixedSolids[layer]) tryOne(o);
        }
        return true;
    }

    void updateTriggers() {
        current.clear();
        refreshFixed();
        // Pairs with a dynamic body: every sensor contact of an active trigger, at the bodies' new places.
        for (uint32_t index : triggers) {
            ColliderSlot& t = colliders[index];
            if (!active(t)) continue;
            for (b2ContactEdge* edge = t.fixture->GetBody()->GetContactList(); edge; edge = edge->next) {
                b2Contact* c = edge->contact;
                b2Fixture* fa = c->GetFixtureA();
                b2Fixture* fb = c->GetFixtureB();
                if (fa != t.fixture && fb != t.fixture) continue;
                b2Fixture* other = fa == t.fixture ? fb : fa;
                auto otherIndex = static_cast<uint32_t>(other->GetUserData().pointer);
                if (!pairAllowed(t, colliders[otherIndex]) || !other->GetBody()->IsEnabled()) continue;
                if (b2TestOverlap(fa->GetShape(), c->GetChildIndexA(), fb->GetShape(), c->GetChildIndexB(),
                                  fa->GetBody()->GetTransform(), fb->GetBody()->GetTransform()))
                    current.push_back(pairKey(index, otherIndex));
            }
        }
        // Pairs with none: kept while neither collider changed, tested again when one did.
        for (uint64_t key : pairs) {
            const ColliderSlot& lo = colliders[uint32_t(key >> 32)];
            const ColliderSlot& hi = colliders[uint32_t(key)];
            if (!lo.dirty && !hi.dirty && !onDynamicBody(lo) && !onDynamicBody(hi)) current.push_back(key);
        }
        // The layers of the triggers a moved solid collider could meet: pairs with a dynamic trigger are
        // contacts, so a solid collider of a static or kinematic body looks only for the others.
        uint32_t triggerLayers = 0, fixedTriggerLayers = 0;
        for (uint32_t index : triggers) {
            const ColliderSlot& t = colliders[index];
            if (!active(t)) continue;
            triggerLayers |= 1u << t.def.layer;
            if (!onDynamicBody(t)) fixedTriggerLayers |= 1u << t.def.layer;
        }
        const b2BroadPhase& bp = world.GetContactManager().m_broadPhase;
        for (uint32_t index : dirty) {
            ColliderSlot& s = colliders[index];
            if (!s.dirty) continue;
            s.dirty = false;
            if (!s.fixture || !active(s)) continue;
            uint32_t meets = matrix.masks[static_cast<size_t>(s.def.layer)];
            if (!s.def.trigger && !(meets & (onDynamicBody(s) ? triggerLayers : fixedTriggerLayers))) continue;
            if (!onDynamicBody(s) && scanFixed(index, meets)) continue;
            int32 children = s.fixture->GetShape()->GetChildCount();
            for (int32 c = 0; c < children; ++c) {
                OverlapQuery q{this, index, c, onDynamicBody(s)};
                bp.Query(&q, s.fixture->GetAABB(c));
            }
        }
        dirty.clear();
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end()), current.end());
        triggerEvents.clear();
        auto emit = [&](uint64_t key, bool enter) {
            auto lo = uint32_t(key >> 32), hi = uint32_t(key);
            bool loIsTrigger = colliders[lo].def.trigger;
            triggerEvents.push_back(
                {colliderId(loIsTrigger ? lo : hi), colliderId(loIsTrigger ? hi : lo), enter});
        };
        changed.clear();
        std::set_difference(pairs.begin(), pairs.end(), current.begin(), current.end(),
                            std::back_inserter(changed));
        for (uint64_t k : changed) emit(k, false);
        changed.clear();
        std::set_difference(current.begin(), current.end(), pairs.begin(), pairs.end(),
                            std::back_inserter(changed));
        for (uint64_t k : changed) emit(k, true);
        pairs.swap(current);
    }

    // Bodies the step moved, and the colliders of kinematic ones for the trigger update.
    void collectMoved() {
        moved.clear();
        for (uint32_t index : moving) {
            BodySlot& s = bodies[index];
            b2Body* b = s.body;
            if (!b->IsAwake() || !b->IsEnabled()) continue;
            if (b->GetType() == b2_kinematicBody) markDirty(s);
            moved.push_back({{index, s.generation}, s.userData, fromB2(b->GetPosition()), b->GetAngle() * kRadToDeg});
        }
    }

    // Box2D's continuous collision moves a body to its time of impact without its joints, which can push a
    // limited joint far past its limit at a hard landing. After each step every joint past its limit (by more
    // than the solver's own slop) has the body below it, and everything hanging from that body, turned back
    // about the joint's anchor.
    void enforceJointLimits() {
        if (jointOrderDirty) {
            jointOrder.clear();
            for (uint32_t i = 0; i < joints.size(); ++i)
                if (joints[i].joint) jointOrder.push_back(i);
            std::sort(jointOrder.begin(), jointOrder.end(),
                      [&](uint32_t x, uint32_t y) { return joints[x].sequence < joints[y].sequence; });
            jointOrderDirty = false;
        }
        std::vector<b2Body*> stack, done;
        for (uint32_t i : jointOrder) {
            const JointSlot& slot = joints[i];
            b2RevoluteJoint* j = slot.joint;
            const b2Body* above = j->GetBodyA();
            const b2Body* below = j->GetBodyB();
            // Two sleeping bodies have not moved since their joint was last checked.
            if (!above->IsAwake() && !below->IsAwake()) continue;
            // b2RevoluteJoint::GetJointAngle, to the bit.
            float angle = below->GetAngle() - above->GetAngle() - slot.reference;
            float target = std::clamp(angle, slot.lower - b2_angularSlop, slot.upper + b2_angularSlop);
            if (target == angle) continue;
            float delta = target - angle;
            b2Rot r(delta);
            b2Vec2 pivot = j->GetBodyA()->GetWorldPoint(j->GetLocalAnchorA());
            stack.assign(1, j->GetBodyB());
            done.clear();
            while (!stack.empty()) {
                b2Body* b = stack.back();
                stack.pop_back();
                if (std::find(done.begin(), done.end(), b) != done.end()) continue;
                done.push_back(b);
                b->SetTransform(pivot + b2Mul(r, b->GetPosition() - pivot), b->GetAngle() + delta);
                // Moved after the step's contact search: its trigger pairs are tested by query this time.
                markDirty(bodies[b->GetUserData().pointer]);
                for (b2JointEdge* je = b->GetJointList(); je; je = je->next)
                    if (je->joint->GetBodyA() == b) stack.push_back(je->other);
            }
            j->GetBodyB()->SetAngularVelocity(j->GetBodyA()->GetAngularVelocity());
        }
    }

    struct RayQuery : b2RayCastCallback {
        Impl* impl;
        LayerMask mask;
        bool hitTriggers;
        std::optional<RayHit> hit;
        float length;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            const ColliderSlot& s = impl->slotOf(f);
            if (!s.def.enabled || (s.def.trigger && !hitTriggers) || !mask.contains(s.def.layer)) return -1;
            auto index = static_cast<uint32_t>(f->GetUserData().pointer);
            hit = RayHit{impl->colliderId(index), fromB2(point), fromB2(normal), fraction * length};
            return fraction;
        }
    };

    // As b2World::RayCast's own wrapper walks the broad phase, but keeping every leaf it reaches: the
    // segment is not shortened by hits, so the leaves of every ray along it are among them, in order.
    struct SweepQuery {
        const Impl* impl;
        LayerMask mask;
        RaySweep* out;
        float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
            auto* proxy = static_cast<b2FixtureProxy*>(
                impl->world.GetContactManager().m_broadPhase.GetUserData(proxyId));
            auto index = static_cast<uint32_t>(proxy->fixture->GetUserData().pointer);
            const ColliderSlot& s = impl->colliders[index];
            if (s.def.enabled && mask.contains(s.def.layer)) out->candidates_.push_back({index, proxy->childIndex});
            return input.maxFraction;
        }
    };

    struct PointQuery : b2QueryCallback {
        Impl* impl;
        LayerMask mask;
        bool hitTriggers;
        b2Vec2 point;
        std::optional<uint32_t> found;
        bool ReportFixture(b2Fixture* f) override {
            const ColliderSlot& s = impl->slotOf(f);
            if (!s.def.enabled || (s.def.trigger && !hitTriggers) || !mask.contains(s.def.layer)) return true;
            auto index = static_cast<uint32_t>(f->GetUserData().pointer);
            // The lowest slot wins, so the answer does not depend on the broad phase's tree.
            if (f->TestPoint(point) && (!found || index < *found)) found = index;
            return true;
        }
    };
};

PhysicsWorld::PhysicsWorld(Vec2 gravity)
    : impl_(std::make_unique<Impl>(usable(gravity) ? gravity : Vec2{0, -9.81f})) {
    if (!usable(gravity)) Log::error("physics: gravity is not a usable number; using -9.81");
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setIterations(int velocity, int position) {
    // Each iteration costs a pass over every contact; past a few hundred a step stalls the frame.
    impl_->velocityIterations = std::clamp(velocity, 1, 500);
    impl_->positionIterations = std::clamp(position, 1, 500);
}

void PhysicsWorld::setSleepingAllowed(bool allowed) { impl_->world.SetAllowSleeping(allowed); }

void PhysicsWorld::setMatrix(const CollisionMatrix& matrix) {
    impl_->matrix = matrix;
    for (uint32_t i = 0; i < impl_->colliders.size(); ++i)
        if (impl_->colliders[i].fixture) {
            impl_->colliders[i].fixture->Refilter();
            impl_->markDirty(i);
        }
}

const CollisionMatrix& PhysicsWorld::matrix() const { return impl_->matrix; }

int PhysicsWorld::newGroup() { return --impl_->lastGroup; }

BodyId PhysicsWorld::createBody(const BodyDef& def) {
    if (!usable(def.position) || !usable(def.angle, 1e9f) || !usable(def.velocity) ||
        !usable(def.gravityScale, 1e9f) || !usable(def.linearDamping, 1e9f) || def.linearDamping < 0 ||
        !usable(def.angularDamping, 1e9f) || def.angularDamping < 0 || !usable(def.mass, 1e12f)) {
        char where[64];
        std::snprintf(where, sizeof where, "(%g, %g)", double(def.position.x), double(def.position.y));
        Log::error(std::string("physics: body at ") + where + " has a value Box2D cannot take (beyond " +
                   std::to_string(int(kMaxCoordinate)) +
                   " metres, not finite, or negative damping); it is left out");
        return {};
    }
    b2BodyDef bd;
    bd.type = toB2(def.type);
    bd.position = toB2(def.position);
    bd.angle = def.angle * kDegToRad;
    bd.linearVelocity = toB2(def.velocity);
    bd.gravityScale = def.gravityScale;
    bd.linearDamping = def.linearDamping;
    bd.angularDamping = def.angularDamping;
    bd.fixedRotation = def.fixedRotation;
    bd.bullet = def.bullet;
    bd.enabled = def.enabled;
    uint32_t index;
    if (!impl_->freeBodies.empty()) {
        index = impl_->freeBodies.back();
        impl_->freeBodies.pop_back();
    } else {
        index = static_cast<uint32_t>(impl_->bodies.size());
        impl_->bodies.emplace_back();
    }
    bd.userData.pointer = index;
    Impl::BodySlot& s = impl_->bodies[index];
    s.body = impl_->world.CreateBody(&bd);
    s.mass = def.mass;
    s.userData = def.userData;
    if (def.type != BodyType::Static) impl_->moving.push_back(index);
    ++impl_->liveBodies;
    return {index, s.generation};
}

void PhysicsWorld::destroyBody(BodyId id) {
    Impl::BodySlot* s = impl_->body(id);
    if (!s) return;
    for (b2JointEdge* je = s->body->GetJointList(); je; je = je->next) {
        auto ji = static_cast<uint32_t>(je->joint->GetUserData().pointer);
        Impl::JointSlot& j = impl_->joints[ji];
        j.joint = nullptr;
        ++j.generation;
        impl_->freeJoints.push_back(ji);
        impl_->jointOrderDirty = true;
    }
    for (uint32_t c : s->colliders) impl_->freeCollider(c);
    impl_->world.DestroyBody(s->body);
    std::erase(impl_->moving, id.index);
    s->body = nullptr;
    s->userData = 0;
    s->colliders.clear();
    ++s->generation;
    impl_->freeBodies.push_back(id.index);
    --impl_->liveBodies;
}

bool PhysicsWorld::isValid(BodyId id) const { return impl_->body(id) != nullptr; }

BodyType PhysicsWorld::bodyType(BodyId id) const {
    auto* s = impl_->body(id);
    return s ? fromB2(s->body->GetType()) : BodyType::Static;
}

void PhysicsWorld::setBodyType(BodyId id, BodyType type) {
    if (auto* s = impl_->body(id)) {
        if (s->body->GetType() == toB2(type)) return;
        s->body->SetType(toB2(type));
        impl_->applyMass(*s);
        s->body->SetAwake(true);
        impl_->noteType(id.index);
        impl_->markDirty(*s);
    }
}

bool PhysicsWorld::bodyEnabled(BodyId id) const {
    auto* s = impl_->body(id);
    return s && s->body->IsEnabled();
}

void PhysicsWorld::setBodyEnabled(BodyId id, bool enabled) {
    if (auto* s = impl_->body(id)) {
        if (s->body->IsEnabled() == enabled) return;
        s->body->SetEnabled(enabled);
        impl_->markDirty(*s);
    }
}

Vec2 PhysicsWorld::position(BodyId id) const {
    auto* s = impl_->body(id);
    return s ? fromB2(s->body->GetPosition()) : Vec2{};
}

float PhysicsWorld::angle(BodyId id) const {
    auto* s = impl_->body(id);
    return s ? s->body->GetAngle() * kRadToDeg : 0.0f;
}

Affine2 PhysicsWorld::frame(BodyId id) const {
    auto* s = impl_->body(id);
    if (!s) return {};
    const b2Transform& t = s->body->GetTransform();
    return {t.q.c, t.q.s, -t.q.s, t.q.c, t.p.x, t.p.y};
}

void PhysicsWorld::setTransform(BodyId id, Vec2 position, float angleDegrees) {
    if (!usable(position) || !usable(angleDegrees, 1e9f)) return;  // keeps the body where Box2D can hold it
    if (auto* s = impl_->body(id)) {
        s->body->SetTransform(toB2(position), angleDegrees * kDegToRad);
        impl_->markDirty(*s);
    }
}

Vec2 PhysicsWorld::velocity(BodyId id) const {
    auto* s = impl_->body(id);
    return s ? fromB2(s->body->GetLinearVelocity()) : Vec2{};
}

void PhysicsWorld::setVelocity(BodyId id, Vec2 v) {
    if (!usable(v)) return;
    if (auto* s = impl_->body(id)) s->body->SetLinearVelocity(toB2(v));
}

void PhysicsWorld::setGravityScale(BodyId id, float scale) {
    if (!std::isfinite(scale)) return;
    if (auto* s = impl_->body(id)) s->body->SetGravityScale(scale);
}

float PhysicsWorld::mass(BodyId id) const {
    auto* s = impl_->body(id);
    return s ? s->body->GetMass() : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float kilograms) {
    auto* s = impl_->body(id);
    if (!s || !std::isfinite(kilograms)) return;
    s->mass = std::max(0.0f, kilograms);
    if (s->mass > 0)
        impl_->applyMass(*s);
    else
        s->body->ResetMassData();
}

bool PhysicsWorld::awake(BodyId id) const {
    auto* s = impl_->body(id);
    return s && s->body->IsAwake();
}

uintptr_t PhysicsWorld::bodyUserData(BodyId id) const {
    auto* s = impl_->body(id);
    return s ? s->userData : 0;
}

ColliderId PhysicsWorld::createCollider(BodyId bodyId, const ColliderDef& def) {
    Impl::BodySlot* b = impl_->body(bodyId);
    if (!b) {
        Log::error("physics: collider created on a body that does not exist");
        return {};
    }
    uint32_t index;
    if (!impl_->freeColliders.empty()) {
        index = impl_->freeColliders.back();
    } else {
        index = static_cast<uint32_t>(impl_->colliders.size());
    }
    // The slot must exist before the fixture: Box2D may call the filter with its user data at once.
    if (index == impl_->colliders.size()) impl_->colliders.emplace_back();
    Impl::ColliderSlot& s = impl_->colliders[index];
    s.def = def;
    s.def.layer = std::clamp(def.layer, 0, 31);
    s.body = bodyId.index;
    b2Fixture* f = impl_->makeFixture(b->body, s.def, index);
    if (!f) {
        s.def = ColliderDef{};
        return {};
    }
    if (!impl_->freeColliders.empty() && impl_->freeColliders.back() == index)
        impl_->freeColliders.pop_back();
    s.fixture = f;
    b->colliders.push_back(index);
    if (def.trigger) impl_->triggers.push_back(index);
    impl_->markDirty(index);
    impl_->fixedStale = true;
    impl_->applyMass(*b);
    ++impl_->liveColliders;
    return {index, s.generation};
}

void PhysicsWorld::destroyCollider(ColliderId id) {
    Impl::ColliderSlot* s = impl_->collider(id);
    if (!s) return;
    Impl::BodySlot& b = impl_->bodies[s->body];
    b.body->DestroyFixture(s->fixture);
    std::erase(b.colliders, id.index);
    impl_->freeCollider(id.index);
    impl_->applyMass(b);
}

bool PhysicsWorld::isValid(ColliderId id) const { return impl_->collider(id) != nullptr; }

bool PhysicsWorld::setPlacement(ColliderId id, const Affine2& placement) {
    Impl::ColliderSlot* s = impl_->collider(id);
    if (!s) return false;
    ColliderDef def = s->def;
    def.placement = placement;
    Impl::BodySlot& b = impl_->bodies[s->body];
    b2Fixture* old = s->fixture;
    b2Fixture* made = impl_->makeFixture(b.body, def, id.index);
    if (!made) return false;
    b.body->DestroyFixture(old);
    s->fixture = made;
    s->def = def;
    impl_->markDirty(id.index);
    impl_->applyMass(b);
    return true;
}

BodyId PhysicsWorld::colliderBody(ColliderId id) const {
    auto* s = impl_->collider(id);
    return s ? BodyId{s->body, impl_->bodies[s->body].generation} : BodyId{};
}

bool PhysicsWorld::colliderEnabled(ColliderId id) const {
    auto* s = impl_->collider(id);
    return s && s->def.enabled;
}

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
    auto* s = impl_->collider(id);
    if (!s || s->def.enabled == enabled) return;
    s->def.enabled = enabled;
    s->fixture->Refilter();
    impl_->markDirty(id.index);
}

void PhysicsWorld::setColliderLayer(ColliderId id, int layer) {
    auto* s = impl_->collider(id);
    if (!s) return;
    layer = std::clamp(layer, 0, 31);
    if (s->def.layer == layer) return;
    s->def.layer = layer;
    s->fixture->Refilter();
    impl_->markDirty(id.index);
    impl_->fixedStale = true;
}

uintptr_t PhysicsWorld::colliderUserData(ColliderId id) const {
    auto* s = impl_->collider(id);
    return s ? s->def.userData : 0;
}

std::pair<Vec2, Vec2> PhysicsWorld::bounds(ColliderId id) const {
    auto* s = impl_->collider(id);
    if (!s) return {};
    const b2Shape* shape = s->fixture->GetShape();
    const b2Transform& xf = s->fixture->GetBody()->GetTransform();
    b2AABB box;
    shape->ComputeAABB(&box, xf, 0);
    for (int32 c = 1; c < shape->GetChildCount(); ++c) {
        b2AABB more;
        shape->ComputeAABB(&more, xf, c);
        box.Combine(more);
    }
    return {fromB2(box.lowerBound), fromB2(box.upperBound)};
}

JointId PhysicsWorld::createRevoluteJoint(BodyId a, BodyId b, Vec2 worldAnchor, float lowerDegrees,
                                          float upperDegrees) {
    Impl::BodySlot* sa = impl_->body(a);
    Impl::BodySlot* sb = impl_->body(b);
    if (!sa || !sb || sa == sb) return {};
    b2RevoluteJointDef jd;
    jd.Initialize(sa->body, sb->body, toB2(worldAnchor));
    jd.enableLimit = true;
    jd.lowerAngle = std::min(lowerDegrees, upperDegrees) * kDegToRad;
    jd.upperAngle = std::max(lowerDegrees, upperDegrees) * kDegToRad;
    jd.collideConnected = false;
    uint32_t index;
    if (!impl_->freeJoints.empty()) {
        index = impl_->freeJoints.back();
        impl_->freeJoints.pop_back();
    } else {
        index = static_cast<uint32_t>(impl_->joints.size());
        impl_->joints.emplace_back();
    }
    jd.userData.pointer = index;
    Impl::JointSlot& j = impl_->joints[index];
    j.joint = static_cast<b2RevoluteJoint*>(impl_->world.CreateJoint(&jd));
    j.reference = j.joint->GetReferenceAngle();
    j.lower = j.joint->GetLowerLimit();
    j.upper = j.joint->GetUpperLimit();
    j.sequence = ++impl_->jointSequence;
    impl_->jointOrderDirty = true;
    return {index, j.generation};
}

void PhysicsWorld::destroyJoint(JointId id) {
    if (!isValid(id)) return;
    Impl::JointSlot& j = impl_->joints[id.index];
    impl_->world.DestroyJoint(j.joint);
    j.joint = nullptr;
    ++j.generation;
    impl_->freeJoints.push_back(id.index);
    impl_->jointOrderDirty = true;
}

bool PhysicsWorld::isValid(JointId id) const {
    return id && id.index < impl_->joints.size() && impl_->joints[id.index].joint &&
           impl_->joints[id.index].generation == id.generation;
}

float PhysicsWorld::jointAngle(JointId id) const {
    return isValid(id) ? impl_->joints[id.index].joint->GetJointAngle() * kRadToDeg : 0.0f;
}

void PhysicsWorld::step(float dt) {
    impl_->collisionEvents.clear();
    impl_->moved.clear();
    if (dt > 0) {
        if (impl_->observer) impl_->observer->beforeStep(impl_->world, dt);
        impl_->world.Step(dt, impl_->velocityIterations, impl_->positionIterations);
        impl_->enforceJointLimits();
        impl_->collectMoved();
    }
    impl_->updateTriggers();
}

std::span<const CollisionEvent> PhysicsWorld::collisionEvents() const { return impl_->collisionEvents; }

std::span<const TriggerEvent> PhysicsWorld::triggerEvents() const { return impl_->triggerEvents; }

std::span<const MovedBody> PhysicsWorld::movedBodies() const { return impl_->moved; }

std::optional<RayHit> PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask,
                                            bool hitTriggers) const {
    Vec2 dir = direction.normalized();
    if (!(length > 0) || dir.lengthSquared() == 0 || !std::isfinite(length)) return std::nullopt;
    if (impl_->observer) impl_->observer->raycast(origin, dir, length, mask, hitTriggers);
    Impl::RayQuery q;
    q.impl = impl_.get();
    q.mask = mask;
    q.hitTriggers = hitTriggers;
    q.length = length;
    impl_->world.RayCast(&q, toB2(origin), toB2(origin + dir * length));
    return q.hit;
}

void PhysicsWorld::sweep(Vec2 from, Vec2 to, LayerMask mask, RaySweep& out) const {
    out.candidates_.clear();
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y) ||
        (to - from).lengthSquared() == 0)
        return;
    Impl::SweepQuery q{impl_.get(), mask, &out};
    b2RayCastInput input;
    input.p1 = toB2(from);
    input.p2 = toB2(to);
    input.maxFraction = 1;
    impl_->world.GetContactManager().m_broadPhase.RayCast(&q, input);
}

std::optional<RayHit> PhysicsWorld::raycast(const RaySweep& swept, Vec2 origin, Vec2 direction, float length,
                                            LayerMask mask, bool hitTriggers) const {
    Vec2 dir = direction.normalized();
    if (!(length > 0) || dir.lengthSquared() == 0 || !std::isfinite(length)) return std::nullopt;
    if (impl_->observer) impl_->observer->raycast(origin, dir, length, mask, hitTriggers);
    // What b2World::RayCast and RayQuery do leaf by leaf: each shape is cast against the ray shortened to
    // the nearest hit so far, a hit shortens it further, and a hit at the very start ends the search.
    b2RayCastInput input;
    input.p1 = toB2(origin);
    input.p2 = toB2(origin + dir * length);
    input.maxFraction = 1;
    std::optional<RayHit> hit;
    for (auto [index, child] : swept.candidates_) {
        const Impl::ColliderSlot& s = impl_->colliders[index];
        if (!s.fixture || !s.fixture->GetBody()->IsEnabled()) continue;
        b2RayCastOutput output;
        if (!s.fixture->RayCast(&output, input, child)) continue;
        if (!s.def.enabled || (s.def.trigger && !hitTriggers) || !mask.contains(s.def.layer)) continue;
        float fraction = output.fraction;
        b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        hit = RayHit{impl_->colliderId(index), fromB2(point), fromB2(output.normal), fraction * length};
        if (fraction == 0) break;
        input.maxFraction = fraction;
    }
    return hit;
}

std::optional<ColliderId> PhysicsWorld::overlapPoint(Vec2 point, LayerMask mask, bool hitTriggers) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    if (impl_->observer) impl_->observer->overlapPoint(point, mask, hitTriggers);
    Impl::PointQuery q;
    q.impl = impl_.get();
    q.mask = mask;
    q.hitTriggers = hitTriggers;
    q.point = toB2(point);
    b2AABB box;
    box.lowerBound = q.point;
    box.upperBound = q.point;
    impl_->world.QueryAABB(&q, box);
    if (!q.found) return std::nullopt;
    return impl_->colliderId(*q.found);
}

size_t PhysicsWorld::bodyCount() const { return impl_->liveBodies; }
size_t PhysicsWorld::colliderCount() const { return impl_->liveColliders; }

void PhysicsWorld::setObserver(PhysicsWorldObserver* observer) { impl_->observer = observer; }

const ColliderDef* PhysicsWorld::definitionOf(const b2Fixture& fixture) const {
    // Box2D 2.4 gives user data only through a non-const fixture; reading it changes nothing.
    uintptr_t index = const_cast<b2Fixture&>(fixture).GetUserData().pointer;
    if (index >= impl_->colliders.size() || impl_->colliders[index].fixture != &fixture) return nullptr;
    return &impl_->colliders[index].def;
}

}  // namespace engine
