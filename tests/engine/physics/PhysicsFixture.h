// A tiny physics scene: an engine with the physics system, entities with colliders in a few lines, and a
// component that records every event its entity is told.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace test {

using namespace engine;

/// Records trigger and collision events as "enter:<other>", "exit:<other>", "hit:<other>".
class Recorder : public Component {
  public:
    std::vector<std::string> events;
    std::vector<Collision> collisions;
    std::function<void(Recorder&, Collider&)> onEnter;
    void onTriggerEnter(Collider& other) override {
        events.push_back("enter:" + other.entity().name());
        if (onEnter) onEnter(*this, other);
    }
    void onTriggerExit(Collider& other) override { events.push_back("exit:" + other.entity().name()); }
    void onCollisionStart(const Collision& c) override {
        events.push_back("hit:" + c.otherEntity().name());
        collisions.push_back(c);
    }
};

inline PhysicsSettings testSettings() {
    PhysicsSettings s;
    s.layers = {"Default", "Player", "Enemy", "Ghost"};
    s.matrix.set(3, 0, false);  // Ghost touches nothing but Ghost
    s.matrix.set(3, 1, false);
    s.matrix.set(3, 2, false);
    return s;
}

class PhysicsTest : public ::testing::Test {
  protected:
    Engine engine;
    PhysicsSystem* physics = nullptr;

    void SetUp() override {
        PhysicsSettings s = testSettings();
        Layers::set(s.layers);
        physics = &engine.addSystem<PhysicsSystem>(s);
        engine.time().fixedDeltaTime = 0.02f;
    }

    /// An entity at `pos` with a body of `type` (or none), a box (or circle of radius size.x / 2) collider.
    Entity* make(const std::string& name, Vec2 pos, std::optional<BodyType> type, bool trigger,
                 Vec2 size = {1, 1}, bool circle = false, Entity* parent = nullptr) {
        engine.holdActivation();
        Entity* e = engine.createEntity(name, parent);
        e->setPosition({pos.x, pos.y, 0});
        if (type) {
            auto* rb = e->add<RigidBody>();
            rb->bodyType = *type;
            rb->gravityScale = 0;
        }
        Collider* c;
        if (circle) {
            auto* cc = e->add<CircleCollider>();
            cc->radius = size.x / 2;
            c = cc;
        } else {
            auto* bc = e->add<BoxCollider>();
            bc->size = size;
            c = bc;
        }
        c->isTrigger = trigger;
        e->add<Recorder>();
        engine.releaseActivation();
        return e;
    }

    static std::vector<std::string>& events(Entity* e) { return e->get<Recorder>()->events; }

    /// Runs exactly one fixed step (one 0.02 s frame at time scale 1).
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.step(0.02);
    }
};

}  // namespace test
