/*
 * Checks ray casts and point queries against colliders placed by the fixture's make(), then edge
 * chains as ground for a falling body and the refusal of a box without width. Activation is held
 * while an entity is put together, so its collider has its size, points and trigger flag before it
 * goes live. Queries can follow at once; a step() goes in between where a layer or position was
 * changed later. Expected coordinates come from an entity's position and half its size.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/PolygonCollider.h"

namespace test {
namespace {

TEST_F(PhysicsTest, RaycastReportsPointNormalAndCollider) {
    Entity* wall = make("wall", {5, 0}, std::nullopt, false, {1, 4});
    // The direction has length 2, yet the distance expected is 4.5, from the origin to the near
    // face at 5 - 0.5. Distances are in world units, not multiples of the direction, which would
    // give 2.25.
    auto hit = physics->raycast({0, 0}, {2, 0}, 8, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, wall->get<BoxCollider>());
    EXPECT_EQ(&hit->entity(), wall);
    EXPECT_NEAR(hit->point.x, 4.5f, 1e-4);
    EXPECT_NEAR(hit->point.y, 0, 1e-4);
    EXPECT_NEAR(hit->normal.x, -1, 1e-4);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4);

    // A slanted ray hits the circle's surface with the normal pointing back out of it.
    Entity* ball = make("ball", {0, 5}, std::nullopt, false, {2, 2}, true);
    auto onBall = physics->raycast({-3, 5}, {1, 0}, 8, LayerMask::all());
    ASSERT_TRUE(onBall);
    EXPECT_EQ(onBall->collider, ball->get<CircleCollider>());
    EXPECT_NEAR(onBall->point.x, -1, 1e-4);
    EXPECT_NEAR(onBall->normal.x, -1, 1e-4);
}

TEST_F(PhysicsTest, RaycastTakesTheNearestOnTheMaskWithinLength) {
    Entity* near = make("near", {3, 0}, std::nullopt, false);
    Entity* far = make("far", {6, 0}, std::nullopt, false);
    near->setLayer(Layers::index("Enemy"));
    step();  // the layer change reaches the world
    EXPECT_EQ(physics->raycast({0, 0}, {1, 0}, 8, LayerMask::all())->collider, near->get<BoxCollider>());
    // Layer 0 is "Default", where "far" still is. The mask drops colliders before the nearest is
    // chosen, so the closer "near" on "Enemy" does not block the ray.
    EXPECT_EQ(physics->raycast({0, 0}, {1, 0}, 8, LayerMask::of(0))->collider, far->get<BoxCollider>());
    EXPECT_EQ(physics->raycast({0, 0}, {1, 0}, 8, PhysicsSystem::mask({"Enemy"}))->collider,
              near->get<BoxCollider>());
    EXPECT_FALSE(physics->raycast({0, 0}, {1, 0}, 8, PhysicsSystem::mask({"Player"})));
    EXPECT_FALSE(physics->raycast({0, 0}, {1, 0}, 5, LayerMask::of(0)));  // "far" starts at 5.5
    EXPECT_FALSE(physics->raycast({0, 0}, {-1, 0}, 8, LayerMask::all()));
}

TEST_F(PhysicsTest, RaycastIgnoresTheColliderItStartsInside) {
    make("box", {0, 0}, std::nullopt, false, {2, 2});
    make("circle", {0, 5}, std::nullopt, false, {2, 2}, true);
    Entity* beyond = make("beyond", {4, 0}, std::nullopt, false);
    // The start lies within the box, which spans -1 to 1, so the first hit is the next collider
    // along, with its face at 3.5, and not the box's own far side.
    auto fromBox = physics->raycast({0.2f, 0.1f}, {1, 0}, 8, LayerMask::all());
    ASSERT_TRUE(fromBox);
    EXPECT_EQ(fromBox->collider, beyond->get<BoxCollider>());
    EXPECT_FALSE(physics->raycast({0, 5}, {1, 0}, 8, LayerMask::all()));
    // A ray that starts just outside a surface, as a bounce does, does not find that surface again.
    EXPECT_EQ(physics->raycast({-1.0001f, 0}, {-1, 0}, 8, LayerMask::all()), std::nullopt);
}

TEST_F(PhysicsTest, RaycastSkipsDisabledAndDestroyedColliders) {
    Entity* a = make("a", {2, 0}, std::nullopt, false);
    Entity* b = make("b", {4, 0}, std::nullopt, false);
    Entity* c = make("c", {6, 0}, std::nullopt, false);
    // Disabling shows in queries at once, with no step() before the ray. Both "a" and "b" are
    // nearer than "c", so either would be hit first if it still counted.
    a->get<BoxCollider>()->setEnabled(false);
    engine.destroy(b);  // takes full effect at the end of the frame; the ray must not see it now
    auto hit = physics->raycast({0, 0}, {1, 0}, 8, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, c->get<BoxCollider>());
    EXPECT_FALSE(physics->raycast({0, 0}, {0, 0}, 8, LayerMask::all()));  // no direction, no hit
}

TEST_F(PhysicsTest, PolygonColliderTakesItsPointsInTheEntityFrame) {
    engine.holdActivation();
    Entity* ramp = engine.createEntity("ramp");
    ramp->setPosition({5, 0, 0});
    auto* poly = ramp->add<PolygonCollider>();
    poly->points = {{0, 0}, {2, 0}, {0, 2}};
    engine.releaseActivation();
    // In the world the triangle is (5, 0), (7, 0), (5, 2). Its slanted side is the line x + y = 7,
    // so the ray down x = 5.5 meets it at y = 1.5, with the normal (1, 1) scaled to length 1.
    // Points read as world coordinates would leave nothing under the ray.
    auto hit = physics->raycast({5.5f, 5}, {0, -1}, 8, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, poly);
    EXPECT_NEAR(hit->point.y, 1.5f, 1e-4);
    EXPECT_NEAR(hit->normal.x, std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(hit->normal.y, std::sqrt(0.5f), 1e-4);
}

TEST_F(PhysicsTest, TriggersAreHitByRaysOnTheirLayerUnlessLeftOut) {
    Entity* zone = make("zone", {2, 0}, std::nullopt, true);
    Entity* wall = make("wall", {4, 0}, std::nullopt, false);
    EXPECT_EQ(physics->raycast({0, 0}, {1, 0}, 8, LayerMask::all())->collider, zone->get<BoxCollider>());
    EXPECT_EQ(physics->raycast({0, 0}, {1, 0}, 8, LayerMask::all(), false)->collider,
              wall->get<BoxCollider>());
}

TEST_F(PhysicsTest, OverlapPointFindsTheColliderARayStartsInside) {
    Entity* box = make("box", {0, 0}, std::nullopt, false, {2, 2});
    Entity* ball = make("ball", {0, 5}, BodyType::Dynamic, false, {2, 2}, true);
    Entity* zone = make("zone", {5, 0}, std::nullopt, true, {2, 2});
    engine.holdActivation();
    Entity* floor = engine.createEntity("floor");
    floor->add<EdgeCollider>()->points = {{-5, -3}, {5, -3}};
    engine.releaseActivation();
    struct Case {
        Vec2 point;
        LayerMask mask;
        bool hitTriggers;
        Entity* expected;
    };
    // The two circle cases differ in distance from the centre (0, 5): (0.5, 5.5) is about 0.71
    // away, within the radius of 1, while (0.9, 5.9) is about 1.27 away.
    const Case cases[] = {
        {{0.9f, -0.9f}, LayerMask::all(), true, box},     // inside, near a corner
        {{1.1f, 0}, LayerMask::all(), true, nullptr},     // just outside
        {{0.5f, 5.5f}, LayerMask::all(), true, ball},     // inside the circle
        {{0.9f, 5.9f}, LayerMask::all(), true, nullptr},  // inside its bounding box only
        {{0, 0}, PhysicsSystem::mask({"Enemy"}), true, nullptr},
        {{5, 0}, LayerMask::all(), true, zone},
        {{5, 0}, LayerMask::all(), false, nullptr},
        {{0, -3}, LayerMask::all(), true, nullptr},  // on an edge: edges contain nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        Collider* found = physics->overlapPoint(c.point, c.mask, c.hitTriggers);
        EXPECT_EQ(found ? &found->entity() : nullptr, c.expected);
    }
    // A disabled or destroyed collider contains nothing, and a moved one is found where it is now.
    box->get<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(physics->overlapPoint({0, 0}, LayerMask::all()), nullptr);
    engine.destroy(zone);
    EXPECT_EQ(physics->overlapPoint({5, 0}, LayerMask::all()), nullptr);
    ball->setPosition({10, 10, 0});
    // A new position needs a step to reach the world, unlike the disabling and destroying above.
    // make() gave the ball no gravity, so it does not drift from (10, 10).
    step();
    EXPECT_EQ(physics->overlapPoint({10, 10}, LayerMask::all()), ball->get<CircleCollider>());
}

TEST_F(PhysicsTest, EdgeAndChainCollidersStopBodies) {
    engine.holdActivation();
    Entity* floor = engine.createEntity("floor");
    auto* edge = floor->add<EdgeCollider>();
    edge->points = {{5, 0}, {0, 0}, {-5, 0}};  // right to left: solid side up
    engine.releaseActivation();
    Entity* ball = make("ball", {0, 2}, BodyType::Dynamic, false, {0.5f, 0.5f}, true);
    // make() sets the gravity scale to 0, so the ball would hang at y = 2 without this.
    ball->get<RigidBody>()->setGravityScale(1);
    // That is 2 s; the fall of 1.75 m takes about 0.6 s, which leaves time to settle with the
    // centre one radius, 0.25, above the edge. The ball comes down at x = 0, right where the two
    // segments meet.
    step(100);
    EXPECT_NEAR(ball->position().y, 0.25f, 0.02f);
    auto hit = physics->raycast({1, 3}, {0, -1}, 8, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, edge);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4);
}

TEST_F(PhysicsTest, DegenerateShapesAreRefusedWithAnError) {
    // Must exist before make(), because the refusal is logged while the collider is being
    // activated.
    LogCapture log;
    Entity* flat = make("flat", {0, 0}, std::nullopt, false, {0, 1});
    EXPECT_FALSE(flat->get<BoxCollider>()->id());
    EXPECT_TRUE(log.contains("degenerate"));
    step();  // and nothing breaks afterwards
    EXPECT_FALSE(physics->raycast({-2, 0}, {1, 0}, 8, LayerMask::all()));
}

}  // namespace
}  // namespace test
