#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine;

BodyId stick(PhysicsWorld& w, Vec2 at, float angle, float length, int group) {
    BodyDef d;
    d.type = BodyType::Dynamic;
    d.position = at;
    d.angle = angle;
    BodyId b = w.createBody(d);
    ColliderDef box;
    box.size = {length, 0.12f};
    box.placement = Affine2::fromTRS({length / 2, 0}, 0, {1, 1});
    box.group = group;
    w.createCollider(b, box);
    return b;
}

// Box2D's continuous collision moves a landing body without its joints; the world keeps limits anyway.
TEST(PhysicsWorld, JointLimitsHoldThroughAHardLanding) {
    PhysicsWorld w;
    BodyId ground = w.createBody({});
    ColliderDef floor;
    floor.size = {40, 1};
    floor.placement = Affine2::fromTRS({0, -0.5f}, 0, {1, 1});
    w.createCollider(ground, floor);
    int group = w.newGroup();
    BodyId legs = stick(w, {0, 1.5f}, 90, 0.8f, group);
    BodyId body = stick(w, {0, 2.3f}, 80, 0.5f, group);
    BodyId arm = stick(w, {0, 2.75f}, -60, 0.3f, group);
    JointId hip = w.createRevoluteJoint(legs, body, {0, 2.3f}, -20, 20);
    JointId shoulder = w.createRevoluteJoint(body, arm, {0, 2.75f}, -20, 20);
    w.setVelocity(legs, {-3, 2});
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
        w.step(0.02f);
        for (JointId j : {hip, shoulder}) worst = std::max(worst, std::abs(w.jointAngle(j)));
    }
    EXPECT_LE(worst, 22.01f);
    EXPECT_LT(w.position(legs).y, 0.5f);  // it did land
}

TEST(PhysicsWorld, HandlesOfDestroyedThingsAreInertAndNotReused) {
    PhysicsWorld w;
    BodyId a = w.createBody({});
    ColliderId c = w.createCollider(a, {});
    w.destroyBody(a);
    EXPECT_FALSE(w.isValid(a));
    EXPECT_FALSE(w.isValid(c));
    BodyId b = w.createBody({});  // takes the freed slot with a new generation
    EXPECT_EQ(b.index, a.index);
    EXPECT_FALSE(w.isValid(a));
    w.setVelocity(a, {1, 1});
    w.destroyCollider(c);
    EXPECT_EQ(w.velocity(b).x, 0);
    EXPECT_EQ(w.colliderBody(c), BodyId{});
    EXPECT_EQ(w.bodyCount(), 1u);
    EXPECT_EQ(w.colliderCount(), 0u);
}

}  // namespace
