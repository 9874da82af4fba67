#include "PhysicsFixture.h"

namespace test {
namespace {

struct PairCase {
    const char* name;
    std::optional<BodyType> triggerBody;
    std::optional<BodyType> otherBody;
    bool otherIsTrigger;
};

class TriggerPairs : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// Box2D alone makes contacts only when a dynamic body takes part; every one of these pairs must still
// report enter when they start overlapping and exit when they part, to both entities.
TEST_P(TriggerPairs, EnterWhenOverlappingAndExitWhenApart) {
    const PairCase& p = GetParam();
    Entity* area = make("area", {0, 0}, p.triggerBody, true, {2, 2});
    Entity* other = make("other", {5, 0}, p.otherBody, p.otherIsTrigger);
    step();
    EXPECT_TRUE(events(area).empty());

    other->setPosition({0.5f, 0, 0});
    step();
    EXPECT_EQ(events(area), (std::vector<std::string>{"enter:other"}));
    EXPECT_EQ(events(other), (std::vector<std::string>{"enter:area"}));

    step(3);  // staying inside reports nothing more
    EXPECT_EQ(events(area).size(), 1u);

    area->setPosition({-10, 0, 0});
    step();
    EXPECT_EQ(events(area), (std::vector<std::string>{"enter:other", "exit:other"}));
    EXPECT_EQ(events(other), (std::vector<std::string>{"enter:area", "exit:area"}));
}

INSTANTIATE_TEST_SUITE_P(
    EveryBodyType, TriggerPairs,
    ::testing::Values(PairCase{"KinematicTriggerStatic", BodyType::Kinematic, std::nullopt, false},
                      PairCase{"KinematicTriggerKinematic", BodyType::Kinematic, BodyType::Kinematic, false},
                      PairCase{"StaticTriggerStatic", std::nullopt, std::nullopt, false},
                      PairCase{"StaticTriggerKinematic", std::nullopt, BodyType::Kinematic, false},
                      PairCase{"StaticTriggerDynamic", std::nullopt, BodyType::Dynamic, false},
                      PairCase{"DynamicTriggerStatic", BodyType::Dynamic, std::nullopt, false},
                      PairCase{"TriggerTrigger", std::nullopt, std::nullopt, true},
                      PairCase{"KinematicTriggerTrigger", BodyType::Kinematic, BodyType::Kinematic, true}),
    [](const ::testing::TestParamInfo<PairCase>& p) { return std::string(p.param.name); });

TEST_F(PhysicsTest, DynamicBulletFlyingIntoTriggerEntersOnce) {
    Entity* zone = make("zone", {3, 0}, std::nullopt, true, {0.6f, 1});
    Entity* bullet = make("bullet", {0, 0}, BodyType::Dynamic, false, {0.1f, 0.1f}, true);
    bullet->get<RigidBody>()->setVelocity({15, 0});
    step(20);
    EXPECT_EQ(events(zone), (std::vector<std::string>{"enter:bullet", "exit:bullet"}));
    EXPECT_EQ(events(bullet), (std::vector<std::string>{"enter:zone", "exit:zone"}));
    EXPECT_GT(bullet->position().x, 4.0f);  // a trigger does not stop it
}

TEST_F(PhysicsTest, ColliderCreatedInsideTriggerEntersAtNextStep) {
    Entity* area = make("area", {0, 0}, std::nullopt, true, {4, 4});
    step();
    Entity* late = make("late", {1, 1}, std::nullopt, false);
    EXPECT_TRUE(events(area).empty());
    step();
    EXPECT_EQ(events(area), (std::vector<std::string>{"enter:late"}));
    EXPECT_EQ(events(late), (std::vector<std::string>{"enter:area"}));
}

TEST_F(PhysicsTest, DisablingOrDeactivatingExitsButDestroyingIsSilent) {
    Entity* area = make("area", {0, 0}, std::nullopt, true, {4, 4});
    Entity* a = make("a", {1, 0}, std::nullopt, false);
    Entity* b = make("b", {-1, 0}, std::nullopt, false);
    Entity* c = make("c", {0, 1}, std::nullopt, false);
    step();
    ASSERT_EQ(events(area).size(), 3u);
    events(area).clear();

    a->get<BoxCollider>()->setEnabled(false);
    b->setActive(false);
    engine.destroy(c);
    step();
    EXPECT_EQ(events(area), (std::vector<std::string>{"exit:a", "exit:b"}));

    a->get<BoxCollider>()->setEnabled(true);
    step();
    EXPECT_EQ(events(area), (std::vector<std::string>{"exit:a", "exit:b", "enter:a"}));
}

TEST_F(PhysicsTest, LayerMatrixKeepsApartLayersThatDoNotTouch) {
    Entity* area = make("area", {0, 0}, std::nullopt, true, {4, 4});
    Entity* ghost = make("ghost", {0, 0}, BodyType::Dynamic, false);
    ghost->setLayer(Layers::index("Ghost"));  // taken up before the next step
    step();
    EXPECT_TRUE(events(area).empty());

    ghost->setLayer(Layers::index("Enemy"));  // a layer change at run time applies at the next step
    step();
    EXPECT_EQ(events(area), (std::vector<std::string>{"enter:ghost"}));
    ghost->setLayer(Layers::index("Ghost"));
    step();
    EXPECT_EQ(events(area), (std::vector<std::string>{"enter:ghost", "exit:ghost"}));
}

TEST_F(PhysicsTest, CollisionStartTellsBothSidesWithNormalsAndPoints) {
    Entity* ground = make("ground", {0, 0}, std::nullopt, false, {10, 1});
    Entity* ball = make("ball", {0, 2}, BodyType::Dynamic, false, {0.5f, 0.5f}, true);
    ball->get<RigidBody>()->setGravityScale(1);
    step(60);
    ASSERT_EQ(events(ball), (std::vector<std::string>{"hit:ground"}));
    ASSERT_EQ(events(ground), (std::vector<std::string>{"hit:ball"}));
    const Collision& onBall = ball->get<Recorder>()->collisions[0];
    const Collision& onGround = ground->get<Recorder>()->collisions[0];
    EXPECT_EQ(onBall.otherCollider, ground->get<BoxCollider>());
    EXPECT_EQ(onBall.collider, ball->get<CircleCollider>());
    ASSERT_EQ(onBall.contactCount, 1);
    EXPECT_NEAR(onBall.contacts[0].normal.y, 1, 1e-4);  // out of the ground, toward the ball
    EXPECT_NEAR(onGround.contacts[0].normal.y, -1, 1e-4);
    EXPECT_NEAR(onBall.contacts[0].point.y, 0.5f, 0.02f);
    EXPECT_NEAR(onBall.contacts[0].point.x, 0, 1e-3);
    EXPECT_GT(onBall.relativeVelocity.y, 1.0f);     // the ground, seen from the falling ball, comes up
    EXPECT_NEAR(ball->position().y, 0.75f, 0.02f);  // it rests on the ground
}

TEST_F(PhysicsTest, DestroyingInsideHandlersIsSafe) {
    Entity* area = make("area", {0, 0}, std::nullopt, true, {4, 4});
    make("a", {1.2f, 0}, std::nullopt, false);
    make("b", {-1.2f, 0}, BodyType::Dynamic, false);
    Entity* c = make("c", {0, 1.2f}, BodyType::Kinematic, false);
    // The area destroys whatever enters, itself after the second one.
    int seen = 0;
    area->get<Recorder>()->onEnter = [&](Recorder& self, Collider& other) {
        engine.destroy(&other.entity());
        if (++seen == 2) engine.destroy(&self.entity());
    };
    step();
    // The area heard of two entries and destroyed itself at the second; it was gone before the third
    // event, so c heard nothing either. a, b and the area are freed at the end of the frame.
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(engine.entityCount(), 1u);
    EXPECT_TRUE(c->isAlive());
    EXPECT_TRUE(events(c).empty());
    step(3);
    EXPECT_EQ(physics->world().colliderCount(), 1u);
}

TEST_F(PhysicsTest, DestroyingInsideACollisionHandler) {
    Ref<Entity> ground = make("ground", {0, 0}, std::nullopt, false, {10, 1});
    Entity* ball = make("ball", {0, 1.5f}, BodyType::Dynamic, false, {0.5f, 0.5f}, true);
    ball->get<RigidBody>()->setGravityScale(1);
    struct Killer : Component {
        void onCollisionStart(const Collision& c) override {
            engine().destroy(&entity());
            engine().destroy(&c.otherEntity());
        }
    };
    ball->add<Killer>();
    step(60);
    EXPECT_FALSE(ground);
    EXPECT_EQ(physics->world().colliderCount(), 0u);
    EXPECT_EQ(physics->world().bodyCount(), 0u);
}

TEST_F(PhysicsTest, ChildColliderMovesWithTheAncestorsBody) {
    Entity* root = make("root", {0, 0}, BodyType::Kinematic, false);
    Entity* zone = make("zone", {0, 0}, std::nullopt, true, {1, 1}, false, root);
    zone->setLocalPosition({2, 0, 0});
    make("target", {2, 5}, std::nullopt, false);
    step();
    EXPECT_EQ(zone->get<BoxCollider>()->attachedRigidBody(), root->get<RigidBody>());
    EXPECT_EQ(physics->world().bodyCount(), 2u);  // the root's and the target's own
    root->get<RigidBody>()->setVelocity({0, 5});
    step(50);  // one second: the root (and the zone with it) rose 5 m
    EXPECT_NEAR(root->position().y, 5, 1e-3);
    EXPECT_EQ(events(zone), (std::vector<std::string>{"enter:target"}));
}

// The world hears of a move through the entity that moved: whatever hangs below it, however deep, moves
// along (a static collider of its own, a body, the colliders on that body).
TEST_F(PhysicsTest, MovingAnAncestorMovesEverythingBelowIt) {
    Entity* rig = engine.createEntity("rig");
    Entity* arm = engine.createEntity("arm", rig);
    Entity* hand = make("hand", {0, 0}, std::nullopt, true, {1, 1}, false, arm);
    Entity* carried = make("carried", {0, 3}, BodyType::Kinematic, false, {1, 1}, false, arm);
    Entity* grip = make("grip", {0, 3}, std::nullopt, true, {0.5f, 0.5f}, false, carried);
    make("target", {10, 0}, std::nullopt, false);
    make("shelf", {10, 3}, std::nullopt, false);
    step();
    EXPECT_TRUE(events(hand).empty());
    rig->setPosition({10, 0, 0});
    step();
    EXPECT_EQ(events(hand), (std::vector<std::string>{"enter:target"}));
    EXPECT_EQ(events(grip), (std::vector<std::string>{"enter:shelf"}));
    EXPECT_NEAR(carried->get<RigidBody>()->worldPosition().x, 10, 1e-4);
    arm->setLocalScale({-1, 1});  // a mirror about the rig: still over the target, not the shelf
    carried->setLocalPosition({0, -3, 0});
    step();
    EXPECT_EQ(events(grip), (std::vector<std::string>{"enter:shelf", "exit:shelf"}));
    EXPECT_EQ(events(hand).size(), 1u);
}

// A body's write-back moves its entity, and a static body hanging below it follows at the next step (a
// moving one writes its own place back).
TEST_F(PhysicsTest, ABodyBelowAFallingBodyIsCarriedAlong) {
    Entity* crate = make("crate", {0, 5}, BodyType::Dynamic, false);
    crate->get<RigidBody>()->setGravityScale(1);
    Entity* lamp = make("lamp", {1, 5}, BodyType::Static, false, {0.2f, 0.2f}, false, crate);
    step(25);
    Vec2 below = crate->get<RigidBody>()->worldPosition();
    EXPECT_LT(below.y, 4.0f);
    Vec2 carried = lamp->get<RigidBody>()->worldPosition();
    EXPECT_NEAR(carried.x, below.x + 1, 0.05f);
    EXPECT_NEAR(carried.y, below.y, 0.2f);  // a step behind its fall at most
}

// A collider switched off keeps following its entity, so it is where its entity is when switched on again;
// an entity moved and destroyed before the next step leaves without a trace.
TEST_F(PhysicsTest, CollidersFollowWhileOffAndMovedThenDestroyedEntitiesLeaveQuietly) {
    Entity* area = make("area", {5, 0}, std::nullopt, true, {2, 2});
    Entity* a = make("a", {0, 0}, std::nullopt, false);
    a->get<BoxCollider>()->setEnabled(false);
    step();
    a->setPosition({5, 0, 0});
    step();
    EXPECT_TRUE(events(area).empty());
    a->get<BoxCollider>()->setEnabled(true);
    step();
    EXPECT_EQ(events(area), (std::vector<std::string>{"enter:a"}));

    Entity* b = make("b", {0, 0}, BodyType::Kinematic, false);
    step();
    b->setPosition({5, 0.5f, 0});
    engine.destroy(b);
    step(2);
    EXPECT_EQ(events(area), (std::vector<std::string>{"enter:a"}));
}

// A dynamic body that falls asleep inside a trigger stays inside it: no exit while it sleeps, and one when
// it is carried out.
TEST_F(PhysicsTest, ASleepingBodyInATriggerStaysIn) {
    Entity* area = make("area", {0, 1}, std::nullopt, true, {4, 1.4f});
    make("ground", {0, -0.5f}, std::nullopt, false, {20, 1});
    Entity* box = make("box", {0, 1}, BodyType::Dynamic, false, {0.5f, 0.5f});
    box->get<RigidBody>()->setGravityScale(1);
    step(150);  // three seconds: it lands and sleeps
    EXPECT_FALSE(physics->world().awake(box->get<RigidBody>()->id()));
    EXPECT_EQ(events(area), (std::vector<std::string>{"enter:box"}));
    box->setPosition({6, 1, 0});
    step();
    EXPECT_EQ(events(area), (std::vector<std::string>{"enter:box", "exit:box"}));
}

TEST_F(PhysicsTest, MirroredEntityMirrorsItsColliderOffset) {
    Entity* e = make("e", {0, 0}, std::nullopt, false);
    e->get<BoxCollider>()->offset = {1, 0};
    e->get<BoxCollider>()->refreshShape();
    auto [lo, hi] = e->get<BoxCollider>()->bounds();
    EXPECT_NEAR((lo.x + hi.x) / 2, 1, 0.02f);
    e->setLocalScale({-1, 1});
    step();
    std::tie(lo, hi) = e->get<BoxCollider>()->bounds();
    EXPECT_NEAR((lo.x + hi.x) / 2, -1, 0.02f);
}

TEST_F(PhysicsTest, SwitchingKinematicToDynamicAtRunTime) {
    Entity* ball = make("ball", {0, 5}, BodyType::Kinematic, false, {0.5f, 0.5f}, true);
    auto* rb = ball->get<RigidBody>();
    rb->setGravityScale(1);
    step(25);
    EXPECT_FLOAT_EQ(ball->position().y, 5);
    rb->setKinematic(false);
    step(25);
    EXPECT_LT(ball->position().y, 4);
}

TEST_F(PhysicsTest, FixedStepsRunOnScaledTime) {
    // Slow motion: time scale 0.3 and a step of 0.02 x 0.3. One real second is 0.3 s of game time, so a
    // body falling from rest reaches g x 0.3 in 50 steps.
    Entity* ball = make("ball", {0, 0}, BodyType::Dynamic, false, {0.5f, 0.5f}, true);
    ball->get<RigidBody>()->setGravityScale(1);
    engine.time().timeScale = 0.3f;
    engine.time().fixedDeltaTime = 0.006f;
    for (int i = 0; i < 60; ++i) engine.step(1.0 / 60);
    EXPECT_NEAR(ball->get<RigidBody>()->getVelocity().y, -9.81f * 0.3f, 0.01f);
}

}  // namespace
}  // namespace test
