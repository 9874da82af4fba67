#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

namespace {

// A static trigger swept across static shapes on a layer it meets, and the enters and exits it reports
// step by step (as "i+" and "i-", i the shape's number).
std::vector<std::string> sweepEvents(float triggerAngle, int farShapes) {
    PhysicsWorld w;
    BodyDef at;
    at.angle = triggerAngle;
    BodyId area = w.createBody(at);
    ColliderDef reach;
    reach.size = {3, 2};
    reach.trigger = true;
    reach.layer = 1;
    w.createCollider(area, reach);
    auto place = [&](Vec2 p, float angle, ColliderDef def, uintptr_t id) {
        BodyDef d;
        d.position = p;
        d.angle = angle;
        def.layer = 2;
        def.userData = id;
        w.createCollider(w.createBody(d), def);
    };
    ColliderDef box, circle, edge;
    box.size = {0.5f, 0.5f};
    circle.shape = ShapeType::Circle;
    circle.radius = 0.3f;
    edge.shape = ShapeType::Edge;
    edge.points = {{0, -0.4f}, {0, 0.4f}};
    // Shapes the sweep passes wholly over, clips at a corner or an edge, or just misses: 2 mm clear of the
    // area's top, Box2D rounding every polygon out by 0.01 m.
    place({4, 0}, 0, box, 1);
    place({8, 1.2f}, 45, box, 2);
    place({12, -1.1f}, 0, circle, 3);
    place({16, 0.5f}, 0, edge, 4);
    place({20, 1.0f + 0.01f + 0.002f + 0.01f + 0.25f}, 0, box, 5);
    for (int i = 0; i < farShapes; ++i) place({float(i), 50}, 0, box, 100);
    std::vector<std::string> seen;
    for (int i = 0; i <= 120; ++i) {
        w.setTransform(area, {0.2f * float(i), 0}, triggerAngle);
        w.step(1 / 60.0f);
        for (const TriggerEvent& e : w.triggerEvents())
            seen.push_back(std::to_string(w.colliderUserData(e.other)) + (e.enter ? "+" : "-"));
    }
    return seen;
}

}  // namespace

// The world tests a moved static trigger against the few static shapes of the layers it meets one by one,
// and walks Box2D's tree when there are many: both must report the very same pairs, unturned or turned.
TEST(PhysicsWorld, MovedStaticTriggerFindsTheSamePairsAmongFewShapesOrMany) {
    const std::vector<std::string> expected{"1+", "1-", "2+", "2-", "3+", "3-", "4+", "4-"};
    for (float angle : {0.0f, 30.0f}) {
        SCOPED_TRACE(angle);
        std::vector<std::string> few = sweepEvents(angle, 0);
        std::vector<std::string> many = sweepEvents(angle, 60);
        EXPECT_EQ(few, many);
        if (angle == 0) {
            EXPECT_EQ(few, expected);
        }
    }
}
