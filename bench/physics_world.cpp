// One fixed step and 203 ray casts in a level-sized world, through our physics layer (entities, components,
// the physics system with its trigger tests and event dispatch) and through raw Box2D on the same world.
// The world: 150 static colliders, 20 triggers, 10 ragdolls of 10 bodies lying on the ground and 7 bullets
// bouncing inside walls; sleeping is off in both, so every step does the same work.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace {

using namespace engine;

// Both builds read the same box: `size` is the full width and height and `angle` is in degrees.
// The raw build has to halve the size and convert the angle to radians, so a change of unit here
// must be made in both.
struct Box {
    Vec2 centre, size;
    float angle;
};
// `origin` is the end where a stick hangs from the one before, not its middle. Both builds
// therefore shift the shape half a length along the stick.
struct Part {
    Vec2 origin;
    float angle, length;
};

// The level, shared by both builds.
struct Level {
    std::vector<Box> statics, triggers;
    std::vector<std::vector<Part>> ragdolls;
    std::vector<std::pair<Vec2, Vec2>> bullets;  // position, velocity
    std::vector<std::pair<Vec2, Vec2>> rays;     // origin, direction

    Level() {
        // The fixed seed gives every run the same level. All the random values come from this one
        // generator, and braced lists are evaluated left to right, so one more or one fewer draw
        // changes everything generated after it, rays included.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(2, 148), y(0.5f, 7), size(0.3f, 2), turn(-30, 30),
            dir(0, 360);
        // The top of the ground is at y = -0.5 + 0.5 = 0. The walls reach from 0 to 10, where the
        // underside of the roof begins, so the box is closed.
        statics.push_back({{75, -0.5f}, {150, 1}, 0});  // ground
        statics.push_back({{0, 5}, {1, 10}, 0});        // walls and roof that keep the bullets in
        statics.push_back({{150, 5}, {1, 10}, 0});
        statics.push_back({{75, 10.5f}, {150, 1}, 0});
        // The count includes the four boxes above, so 146 random ones are added.
        while (statics.size() < 150)
            statics.push_back({{x(rng), y(rng)}, {size(rng), size(rng) * 0.5f}, turn(rng)});
        while (triggers.size() < 20) triggers.push_back({{x(rng), y(rng)}, {1.2f, 1.6f}, 0});
        for (int r = 0; r < 10; ++r) {
            // A body lying on the ground: ten sticks, each hanging from the one before.
            std::vector<Part> parts;
            // The bodies start at x = 10, 23, 36 and so on up to 127. Each is about 3 long, so
            // neighbours do not touch at the start.
            Vec2 at{10.0f + 13.0f * static_cast<float>(r), 0.1f};
            for (int i = 0; i < 10; ++i) {
                float angle = i % 2 ? 10.0f : -10.0f;
                parts.push_back({at, angle, 0.3f});
                // Steps to the far end of this stick, which becomes the origin of the next one and
                // the pivot of the joint between them. The alternating angles make a flat zigzag
                // instead of a slope.
                at += directionFromDegrees(angle) * 0.3f;
            }
            ragdolls.push_back(parts);
        }
        // The bullets start at x = 5, 25, up to 125, at a speed of 20. That is 0.4 per step of
        // 0.02, twice their diameter.
        for (int b = 0; b < 7; ++b)
            bullets.push_back(
                {{5.0f + 20.0f * static_cast<float>(b), 8}, directionFromDegrees(dir(rng)) * 20.0f});
        for (int i = 0; i < 203; ++i) rays.push_back({{x(rng), y(rng)}, directionFromDegrees(dir(rng))});
    }
};

// Built on the first call and then shared, so both worlds and both ray benchmarks use identical
// data.
const Level& level() {
    static Level l;
    return l;
}

constexpr float kStep = 0.02f;

// ---- ours ----

struct Ours {
    Engine engine;
    PhysicsSystem* physics;

    Ours() {
        PhysicsSettings s;
        Layers::set(s.layers);
        physics = &engine.addSystem<PhysicsSystem>(s);
        physics->world().setSleepingAllowed(false);
        const Level& l = level();
        auto place = [&](const Box& b, bool trigger) {
            // Hold and release bracket the building of each entity, with every field set in
            // between. Code added here must not leave before the release.
            engine.holdActivation();
            Entity* e = engine.createEntity("static");
            e->setPosition({b.centre.x, b.centre.y, 0});
            e->setRotation(b.angle);
            auto* c = e->add<BoxCollider>();
            c->size = b.size;
            c->isTrigger = trigger;
            engine.releaseActivation();
        };
        for (const Box& b : l.statics) place(b, false);
        for (const Box& b : l.triggers) place(b, true);
        for (const auto& parts : l.ragdolls) {
            int group = physics->world().newGroup();
            // Null for the first part, which hangs from nothing, so ten parts get nine joints.
            RigidBody* above = nullptr;
            for (const Part& p : parts) {
                engine.holdActivation();
                Entity* e = engine.createEntity("part");
                e->setPosition({p.origin.x, p.origin.y, 0});
                e->setRotation(p.angle);
                auto* rb = e->add<RigidBody>();
                auto* c = e->add<BoxCollider>();
                c->size = {p.length, 0.12f};
                // Moves the box so that it starts at the body's origin: with a length of 0.3 its
                // centre is at 0.15 and it spans 0 to 0.3.
                c->offset = {p.length / 2, 0};
                c->collisionGroup = group;
                engine.releaseActivation();
                if (above) physics->world().createRevoluteJoint(above->id(), rb->id(), p.origin, -20, 20);
                above = rb;
            }
        }
        for (const auto& [pos, vel] : l.bullets) {
            engine.holdActivation();
            Entity* e = engine.createEntity("bullet");
            e->setPosition({pos.x, pos.y, 0});
            auto* rb = e->add<RigidBody>();
            rb->gravityScale = 0;
            rb->continuous = true;
            rb->velocity = vel;
            auto* c = e->add<CircleCollider>();
            c->radius = 0.1f;
            c->bounciness = 1;
            c->friction = 0;
            engine.releaseActivation();
        }
    }
};

// ---- raw Box2D ----

struct Counter : b2ContactListener {
    int begun = 0;
    // Gives the raw step a contact callback to make too, since our layer also handles contact
    // events in its step.
    void BeginContact(b2Contact*) override { ++begun; }
};

struct Raw {
    b2World world{{0, -9.81f}};
    Counter counter;

    Raw() {
        world.SetAllowSleeping(false);
        // The world keeps only a pointer, so the listener has to live as long as the world is
        // stepped. Both are members of the same object.
        world.SetContactListener(&counter);
        const Level& l = level();
        auto place = [&](const Box& b, bool sensor) {
            // A body definition is static unless told otherwise, which is why no type is set here.
            b2BodyDef d;
            d.position = {b.centre.x, b.centre.y};
            d.angle = b.angle * kDegToRad;
            b2Body* body = world.CreateBody(&d);
            b2PolygonShape s;
            // Box2D takes half extents: the ground of 150 by 1 is passed as 75 and 0.5.
            s.SetAsBox(b.size.x / 2, b.size.y / 2);
            b2FixtureDef fd;
            fd.shape = &s;
            fd.isSensor = sensor;
            // The fixture gets its own copy of the shape, so the local one may go out of scope.
            body->CreateFixture(&fd);
        };
        for (const Box& b : l.statics) place(b, false);
        for (const Box& b : l.triggers) place(b, true);
        int16 group = 0;
        for (const auto& parts : l.ragdolls) {
            // Fixtures that share a negative group never collide, so the parts of one ragdoll
            // ignore each other but still meet other ragdolls. Zero means no group, hence the
            // decrement before the first use: -1 to -10.
            --group;
            b2Body* above = nullptr;
            for (const Part& p : parts) {
                b2BodyDef d;
                d.type = b2_dynamicBody;
                d.position = {p.origin.x, p.origin.y};
                d.angle = p.angle * kDegToRad;
                b2Body* body = world.CreateBody(&d);
                b2PolygonShape s;
                s.SetAsBox(p.length / 2, 0.06f, {p.length / 2, 0}, 0);
                b2FixtureDef fd;
                fd.shape = &s;
                fd.density = 1;
                fd.friction = 0.4f;
                fd.filter.groupIndex = group;
                body->CreateFixture(&fd);
                if (above) {
                    b2RevoluteJointDef jd;
                    // Also records the current angle between the two bodies as the joint's zero.
                    // The limits below are measured from the starting pose, not from a straight
                    // line.
                    jd.Initialize(above, body, {p.origin.x, p.origin.y});
                    jd.enableLimit = true;
                    jd.lowerAngle = -20 * kDegToRad;
                    jd.upperAngle = 20 * kDegToRad;
                    world.CreateJoint(&jd);
                }
                above = body;
            }
        }
        for (const auto& [pos, vel] : l.bullets) {
            b2BodyDef d;
            d.type = b2_dynamicBody;
            d.position = {pos.x, pos.y};
            d.linearVelocity = {vel.x, vel.y};
            d.gravityScale = 0;
            // Box2D already stops fast bodies at static ones; this flag extends the check to other
            // dynamic bodies, here the ragdolls.
            d.bullet = true;
            b2Body* body = world.CreateBody(&d);
            b2CircleShape s;
            s.m_radius = 0.1f;
            b2FixtureDef fd;
            fd.shape = &s;
            fd.density = 1;
            fd.friction = 0;
            // Box2D by default takes the larger restitution and the geometric mean of the
            // frictions. With 1 and 0 a bullet bounces fully and without friction whatever it
            // hits.
            fd.restitution = 1;
            body->CreateFixture(&fd);
        }
    }
};

struct Closest : b2RayCastCallback {
    // Stays null when the ray meets nothing.
    b2Fixture* hit = nullptr;
    b2Vec2 point, normal;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
        hit = f;
        point = p;
        normal = n;
        // Cuts the ray off at this hit, so later reports can only be nearer and the last one
        // stored is the closest. Fixtures are not reported in order of distance, so returning 1
        // here would keep an arbitrary hit.
        return fraction;
    }
};

// Both worlds first run two seconds so the ragdolls have landed and the step measured is a steady one.
template <class W, class StepFn>
W& settled(StepFn step) {
    // One world per type, shared by its step and ray benchmarks. The library may call a benchmark
    // several times to choose an iteration count; the flag keeps the warm-up from running again,
    // and the world carries on from where it was.
    static W w;
    static bool done = false;
    if (!done) {
        for (int i = 0; i < 100; ++i) step(w);
        done = true;
    }
    return w;
}

// Calls the physics system directly, so the rest of an engine step is not measured.
void oursStep(Ours& o) { o.physics->fixedStep(o.engine, kStep); }
// 8 velocity and 3 position iterations of the solver.
void rawStep(Raw& r) { r.world.Step(kStep, 8, 3); }

void BM_FixedStep_Ours(benchmark::State& state) {
    Ours& o = settled<Ours>(oursStep);
    for (auto _ : state) oursStep(o);
}
BENCHMARK(BM_FixedStep_Ours)->Unit(benchmark::kMicrosecond);

void BM_FixedStep_RawBox2D(benchmark::State& state) {
    Raw& r = settled<Raw>(rawStep);
    for (auto _ : state) rawStep(r);
}
BENCHMARK(BM_FixedStep_RawBox2D)->Unit(benchmark::kMicrosecond);

void BM_203Raycasts_Ours(benchmark::State& state) {
    // The warm-up happens before the timed loop. The world then stands still, and one iteration is
    // all 203 rays, so the reported time is for the whole set.
    Ours& o = settled<Ours>(oursStep);
    for (auto _ : state)
        for (const auto& [origin, dir] : level().rays)
            benchmark::DoNotOptimize(o.physics->raycast(origin, dir, 8, LayerMask::all()));
}
BENCHMARK(BM_203Raycasts_Ours)->Unit(benchmark::kMicrosecond);

void BM_203Raycasts_RawBox2D(benchmark::State& state) {
    Raw& r = settled<Raw>(rawStep);
    for (auto _ : state)
        for (const auto& [origin, dir] : level().rays) {
            // A fresh callback for each ray, so that a miss does not keep the previous ray's hit.
            Closest c;
            b2Vec2 p1{origin.x, origin.y};
            // Box2D wants an end point, not a direction and a length; 8 is the same reach as in
            // our ray casts.
            r.world.RayCast(&c, p1, p1 + 8.0f * b2Vec2{dir.x, dir.y});
            benchmark::DoNotOptimize(c.hit);
        }
}
BENCHMARK(BM_203Raycasts_RawBox2D)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
