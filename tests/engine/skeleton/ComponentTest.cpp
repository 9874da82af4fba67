#include <cmath>
#include <fstream>
#include <sstream>

#include "SkeletonFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonSystem.h"

namespace test {
namespace {

void expectNear(Vec2 a, Vec2 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

PhysicsSettings shippedPhysics() {
    std::ifstream in(SLOWSHOT_CONTENT_DIR "/physics.json");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ContentError> errors;
    return PhysicsSettings::parse(text.str(), "physics.json", errors);
}

// Every bone's skeleton-space transform, bit for bit.
void expectSamePose(const Skeleton& a, const Skeleton& b) {
    ASSERT_EQ(a.bones().size(), b.bones().size());
    for (size_t i = 0; i < a.bones().size(); ++i) {
        const Affine2 &x = a.bones()[i].skeletonTransform(), &y = b.bones()[i].skeletonTransform();
        EXPECT_TRUE(x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty)
            << a.bones()[i].name();
    }
}

class SkeletonSceneTest : public ::testing::Test {
  protected:
    Engine engine;
    SkeletonSystem* skeletons = nullptr;
    PhysicsSystem* physics = nullptr;

    void SetUp() override {
        PhysicsSettings s = shippedPhysics();
        Layers::set(s.layers);
        physics = &engine.addSystem<PhysicsSystem>(s);
        skeletons = &SkeletonSystem::install(engine);
    }

    SkeletonAnimation* character(std::shared_ptr<const SkeletonData> data, Vec2 at, Vec2 scale = {1, 1},
                                 const std::string& animation = "") {
        engine.holdActivation();
        Entity* e = engine.createEntity("character");
        e->setPosition({at.x, at.y, 0});
        e->setLocalScale(scale);
        auto* a = e->add<SkeletonAnimation>();
        a->skeletonData = std::move(data);
        a->animationName = animation;
        engine.releaseActivation();
        return a;
    }
    void frame() { engine.step(1.0 / 60); }
};

TEST_F(SkeletonSceneTest, ABoneMovedInTheHookIsSeenByIkAndWorldPositions) {
    SkeletonAnimation* a = character(load(kArm), {5, 0}, {-1, 1});  // facing left
    int calls = 0;
    a->addLocalPoseHook(this, [&](SkeletonAnimation& anim) {
        ++calls;
        anim.findBone("target")->setSkeletonPosition({1, 2.5f});
    });
    frame();
    EXPECT_EQ(calls, 1);
    Bone* lower = a->findBone("lower");
    expectNear(lower->tip(), {1, 2.5f});  // IK reached the moved target
    expectNear(a->boneWorldPosition(*a->findBone("target")), {4, 2.5f});
    expectNear(a->entity().transformPoint(lower->tip()), {4, 2.5f});
    expectNear(a->worldToSkeleton({4, 2.5f}), {1, 2.5f});
    EXPECT_NEAR(a->boneWorldRotation(*a->findBone("root")), 180, 1e-3);  // the mirror turns +x to -x

    std::vector<DrawItem> items;
    a->collectDrawItems(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items[0].transform.apply({0, 0}).x, 5, 1e-4);  // the upper arm starts at the shoulder
}

TEST_F(SkeletonSceneTest, HooksOfOneOwnerStackAndDetachOneAtATime) {
    SkeletonAnimation* a = character(load(kArm), {0, 0});
    int calls = 0;
    auto hook = [&](SkeletonAnimation&) { ++calls; };
    a->addLocalPoseHook(this, hook);
    a->addLocalPoseHook(this, hook);  // attached twice: called twice
    frame();
    EXPECT_EQ(calls, 2);
    a->removeLocalPoseHook(this);
    frame();
    EXPECT_EQ(calls, 3);
    a->removeLocalPoseHook(this);
    a->removeLocalPoseHook(this);  // nothing left: harmless
    frame();
    EXPECT_EQ(calls, 3);
}

TEST_F(SkeletonSceneTest, PlaysOnGameTimeAndReinitialisesWithNewData) {
    SkeletonAnimation* a = character(load(kArm), {0, 0}, {1, 1}, "linear");
    a->skeleton()->setIkEnabled(false);
    engine.time().timeScale = 0.5f;
    for (int i = 0; i < 30; ++i) frame();  // half a second of real time is a quarter of game time
    EXPECT_NEAR(a->findBone("upper")->localRotation(), 22.5f, 0.01f);
    EXPECT_EQ(a->current(0)->name(), "linear");

    int calls = 0;
    a->addLocalPoseHook(this, [&](SkeletonAnimation&) { ++calls; });
    auto other = load(R"({"bones": [{"name": "root"}, {"name": "hand2", "parent": "root"}],
                          "animations": {"wave": {"bones": {"hand2": {"rotate": [{"time": 0, "angle": 30}]}}}}})");
    a->animationName = "";
    a->setSkeletonData(other);
    EXPECT_EQ(a->findBone("upper"), nullptr);
    EXPECT_EQ(a->current(0), nullptr);  // no starting animation: the setup pose until the next call
    EXPECT_TRUE(a->setAnimation(0, "wave", true));
    frame();
    EXPECT_EQ(calls, 1);  // hooks survive the re-initialisation
    EXPECT_NEAR(a->findBone("hand2")->localRotation(), 30, 1e-4);

    LogCapture log;
    EXPECT_FALSE(a->setAnimation(0, "linear", true));
    EXPECT_TRUE(log.contains("no animation 'linear'"));
}

Ragdoll2D* ragdollOn(SkeletonAnimation* a, float falloff, std::vector<std::string> stops) {
    auto* r = a->entity().add<Ragdoll2D>();
    r->rootMass = 10;
    r->rotationLimit = 20;
    r->massFalloffFactor = falloff;
    r->startingBoneName = "root";
    r->disableIK = true;
    r->colliderLayer = "Player";
    r->stopBoneNames = std::move(stops);
    return r;
}

TEST_F(SkeletonSceneTest, RagdollFallsUnderGravityWithEveryJointInsideItsLimit) {
    engine.holdActivation();
    Entity* ground = engine.createEntity("ground");
    ground->setPosition({0, -0.5f, 0});
    ground->add<BoxCollider>()->size = {40, 1};
    engine.releaseActivation();

    SkeletonAnimation* a = character(loadShipped("player0"), {0, 1.5f}, {-1, 1}, "Run");
    frame();
    Ragdoll2D* r = ragdollOn(a, 0.01f, {"Gun"});
    r->apply();
    ASSERT_TRUE(r->isActive());
    EXPECT_FALSE(a->skeleton()->ikEnabled());
    r->rootRigidBody()->setVelocity({-3, 2});

    // Parts: the root and every bone with a length below it; "Gun" (a stop bone) and zero-length targets get
    // none.
    std::vector<std::string> names;
    for (const auto& p : r->parts()) names.push_back(p.bone->name());
    EXPECT_EQ(names.front(), "root");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Gun"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "hand2"), 0);
    EXPECT_EQ(names.size(), 12u);
    EXPECT_NEAR(r->rootRigidBody()->getMass(), 10, 1e-4);
    EXPECT_NEAR(r->parts()[1].body->getMass(), 0.1f, 1e-4);  // 10 x 0.01, and the floor below it
    EXPECT_EQ(r->parts()[1].entity->layer(), Layers::index("Player"));

    float startY = r->rootRigidBody()->worldPosition().y;
    float worst = 0;
    for (int i = 0; i < 180; ++i) {
        frame();
        for (const auto& p : r->parts())
            if (p.joint) worst = std::max(worst, std::abs(physics->world().jointAngle(p.joint)));
    }
    // A limit may give by Box2D's angular slop (2 degrees), never more, even at the hard landing.
    EXPECT_LE(worst, 20 + 2.01f);
    EXPECT_GT(worst, 1.0f);  // and the joints did move
    Vec2 rest = r->rootRigidBody()->worldPosition();
    EXPECT_LT(rest.y, startY - 0.3f);
    EXPECT_GT(rest.y, -0.2f);  // it lies on the ground, not through it
    EXPECT_LT(rest.x, -0.5f);  // thrown the way its root was pushed

    // The bones follow the bodies.
    for (const auto& p : r->parts())
        expectNear(a->boneWorldPosition(*p.bone), p.body->worldPosition(), 1e-3f);

    r->remove();
    EXPECT_TRUE(a->skeleton()->ikEnabled());
    frame();
    EXPECT_EQ(physics->world().bodyCount(), 1u);  // only the ground's own
}

TEST_F(SkeletonSceneTest, RagdollMassFalloffAndStopBones) {
    SkeletonAnimation* a = character(loadShipped("enemy"), {0, 0});
    Ragdoll2D* r = ragdollOn(a, 0.5f, {"upperArm2", "thigh1"});
    r->apply();
    std::map<std::string, float> mass;
    for (const auto& p : r->parts()) mass[p.bone->name()] = p.body->getMass();
    EXPECT_NEAR(mass["root"], 10, 1e-4);
    EXPECT_NEAR(mass["torso"], 5, 1e-4);
    EXPECT_NEAR(mass["head"], 2.5f, 1e-4);
    EXPECT_NEAR(mass["foreArm1"], 1.25f, 1e-4);
    for (const char* stopped : {"upperArm2", "foreArm2", "pistol", "thigh1", "shin1"})
        EXPECT_EQ(mass.count(stopped), 0u) << stopped;
    EXPECT_EQ(mass.count("shin2"), 1u);

    LogCapture log;
    auto* bad = ragdollOn(character(loadShipped("enemy"), {5, 0}), 0.5f, {});
    bad->startingBoneName = "tail";
    bad->apply();
    EXPECT_FALSE(bad->isActive());
    EXPECT_TRUE(log.contains("no bone 'tail'"));
}

TEST_F(SkeletonSceneTest, DestroyingTheCharacterTakesItsRagdollParts) {
    SkeletonAnimation* a = character(loadShipped("boss"), {0, 3});
    Ragdoll2D* r = ragdollOn(a, 0.4f, {});
    r->apply();
    size_t withParts = engine.entityCount();
    EXPECT_GT(withParts, 10u);
    frame();
    engine.destroy(&a->entity());
    frame();
    EXPECT_EQ(engine.entityCount(), 0u);
    EXPECT_EQ(physics->world().bodyCount(), 0u);
}

// Two of the same running character, one far out of the camera's view: that one is not posed in the
// updates, yet whatever reads it through its component (a bone's world position, a new animation, a
// ragdoll built from it) sees to the bit what the one posed every update shows.
TEST_F(SkeletonSceneTest, FarOutOfViewASkeletonIsPosedOnlyWhenRead) {
    auto data = loadShipped("enemy");
    SkeletonAnimation* seen = character(data, {0, 0}, {1, 1}, "idle");
    SkeletonAnimation* away = character(data, {100, 0}, {1, 1}, "idle");
    SkeletonAnimation* hooked = character(data, {100, 0}, {1, 1}, "idle");
    for (SkeletonAnimation* a : {seen, away, hooked}) {
        a->cullOutsideView = true;
        a->state()->defaultMix = 0;  // a new animation takes over at once
    }
    hooked->addLocalPoseHook(this, [](SkeletonAnimation&) {});
    skeletons->setView(ViewRect{{-9, -5}, {9, 5}});
    auto same = [&](SkeletonAnimation& a) {
        Vec2 muzzle = a.boneWorldPosition(*a.findBone("Gun"));  // what a shot from it reads
        EXPECT_NEAR(muzzle.x - 100, seen->boneWorldPosition(*seen->findBone("Gun")).x, 1e-4);
        expectSamePose(*a.skeleton(), *seen->skeleton());
    };
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(seen->posed());
    EXPECT_TRUE(hooked->posed());  // a hook reads its bones every update
    EXPECT_FALSE(away->posed());
    same(*away);
    EXPECT_TRUE(away->posed());

    for (int i = 0; i < 7; ++i) frame();
    // A new animation shows from the next update on: until then the bones show the last one's pose.
    for (SkeletonAnimation* a : {seen, away}) a->setAnimation(0, "shoot", false);
    same(*away);
    frame();
    same(*away);

    // Back in view, it is posed by the updates again.
    skeletons->setView(ViewRect{{90, -5}, {110, 5}});
    frame();
    EXPECT_TRUE(away->posed());
    skeletons->setView(std::nullopt);  // no camera: every skeleton is posed
    frame();
    EXPECT_TRUE(seen->posed() && away->posed());
}

// A ragdoll made while its skeleton is out of view starts from the pose the updates would have made, and
// a ragdolled skeleton is no longer posed by its animation: a bone without a body keeps its place on its
// parent, whatever the animation plays.
TEST_F(SkeletonSceneTest, ARagdollStartsFromTheSkippedPoseAndStopsThePosing) {
    auto data = loadShipped("enemy");
    SkeletonAnimation* seen = character(data, {0, 0}, {1, 1}, "idle");
    SkeletonAnimation* away = character(data, {100, 0}, {1, 1}, "idle");
    for (SkeletonAnimation* a : {seen, away}) a->cullOutsideView = true;
    skeletons->setView(ViewRect{{-9, -5}, {9, 5}});
    for (int i = 0; i < 13; ++i) frame();
    ASSERT_FALSE(away->posed());
    Ragdoll2D* r = ragdollOn(away, 0.4f, {"Gun"});
    r->apply();
    Ragdoll2D* reference = ragdollOn(seen, 0.4f, {"Gun"});
    reference->apply();
    ASSERT_EQ(r->parts().size(), reference->parts().size());
    expectSamePose(*away->skeleton(), *seen->skeleton());  // the pose the parts were made from

    skeletons->setView(std::nullopt);
    Bone& gun = *seen->findBone("Gun");
    Affine2 onParent = gun.parent()->skeletonTransform().inverse() * gun.skeletonTransform();
    seen->setAnimation(0, "shoot", false);
    for (int i = 0; i < 10; ++i) frame();
    Affine2 now = gun.parent()->skeletonTransform().inverse() * gun.skeletonTransform();
    EXPECT_NEAR(now.tx, onParent.tx, 1e-4);
    EXPECT_NEAR(now.ty, onParent.ty, 1e-4);
    EXPECT_NEAR(now.a, onParent.a, 1e-4);
}

}  // namespace
}  // namespace test
