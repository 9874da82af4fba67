// The physics and skeleton components read from a scene file through the content loader, with the shipped
// physics settings and skeletons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentLoader.h"
#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonSystem.h"
#include "support/TempDir.h"

namespace {

using namespace engine;

// Carries a single LayerMask, so a scene can give a mask as a list of layer names and the tests
// can compare the loaded value with PhysicsSystem::mask of the same names.
class MaskHolder : public Component {
  public:
    LayerMask mask;
    static void registerType() { TypeBuilder<MaskHolder>("MaskHolder").field("mask", &MaskHolder::mask); }
};

class ContentLoading : public ::testing::Test {
  protected:
    Engine engine;
    support::TempDir temp{"phys"};
    // Must stay below temp: members are initialised in declaration order and this initialiser
    // reads temp.path().
    std::filesystem::path dir = temp.path();

    void SetUp() override {
        std::filesystem::create_directories(dir / "scenes");
        // Both roots are needed: the scene that load() writes lies in the temporary directory,
        // while the skeletons it names come from the shipped content.
        engine.resources().setRoots({dir.string(), SLOWSHOT_CONTENT_DIR});
        installContentLoading(engine);
        PhysicsSystem::install(engine);
        SkeletonSystem::install(engine);
        PhysicsSystem::registerTypes();
        SkeletonSystem::registerTypes();
        MaskHolder::registerType();
    }

    // Writes the text as scene "Test" and loads it at once. The stream is a temporary, destroyed
    // at the end of its statement, so the file is flushed and closed before loadSceneFile opens
    // it. A second call in the same test overwrites the first scene.
    std::vector<ContentError> load(const std::string& json) {
        std::ofstream(dir / "scenes" / "Test.json") << json;
        return loadSceneFile(engine, "Test");
    }
};

TEST_F(ContentLoading, ComponentsReadTheirFields) {
    auto errors = load(R"({"entities": [
      {"name": "enemy", "layer": "Enemy", "position": [3, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "skeletons/enemy", "animationName": "idle", "timeScale": 2},
        {"type": "Ragdoll2D", "rootMass": 5, "rotationLimit": 15, "colliderLayer": "Ragdoll", "stopBoneNames": ["pistol"]},
        {"type": "RigidBody", "bodyType": "Kinematic", "gravityScale": 0},
        {"type": "BoxCollider", "size": [0.8, 1.8], "offset": [0, 0.9]}],
       "children": [{"name": "HeadShot", "layer": "HitZone", "position": [0, 1.5],
                     "components": [{"type": "CircleCollider", "radius": 0.25, "isTrigger": true}]}]},
      {"name": "watcher", "components": [{"type": "MaskHolder", "mask": ["Enemy", "Reflect"]}]}
    ]})");
    for (const auto& e : errors) ADD_FAILURE() << e.text();
    Entity* enemy = engine.find("enemy");
    // Asserted rather than expected, because the lines below dereference the pointer and a null
    // one would crash the whole test run.
    ASSERT_TRUE(enemy);
    auto* anim = enemy->get<SkeletonAnimation>();
    ASSERT_TRUE(anim->skeleton());
    EXPECT_EQ(anim->current(0)->name(), "idle");
    EXPECT_EQ(anim->timeScale, 2);
    auto* ragdoll = enemy->get<Ragdoll2D>();
    EXPECT_EQ(ragdoll->rootMass, 5);
    EXPECT_EQ(ragdoll->stopBoneNames, std::vector<std::string>{"pistol"});
    auto* body = enemy->get<RigidBody>();
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(enemy->get<BoxCollider>()->attachedRigidBody(), body);
    Entity* head = enemy->findChild("HeadShot");
    EXPECT_EQ(head->get<CircleCollider>()->attachedRigidBody(),
              body);  // a child's collider joins the body above
    EXPECT_TRUE(head->get<CircleCollider>()->isTrigger);
    EXPECT_EQ(engine.find("watcher")->get<MaskHolder>()->mask, PhysicsSystem::mask({"Enemy", "Reflect"}));

    auto& physics = engine.system<PhysicsSystem>();
    // The box is 0.8 wide and centred on the enemy at x = 3, so its near face is at 3 - 0.4 = 2.6.
    // With its offset it covers y from 0 to 1.8, which takes in the ray's 0.5.
    auto hit = physics.raycast({0, 0.5f}, {1, 0}, 8, PhysicsSystem::mask({"Enemy"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->entity(), enemy);
    EXPECT_NEAR(hit->point.x, 2.6f, 1e-3);
    // At this height the ray also crosses the enemy's box, at 2.6, before it gets to the circle at
    // 3 - 0.25 = 2.75. Only the layer mask lets the head be the answer, and the hit shows that a
    // trigger collider is reported by a raycast.
    hit = physics.raycast({0, 1.5f}, {1, 0}, 8, PhysicsSystem::mask({"HitZone"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->entity(), head);
}

TEST_F(ContentLoading, BadValuesAreReportedWithTheirPlace) {
    // One fault in each of three entities. The count of exactly three below shows that a bad value
    // neither stops the load from checking later entities nor is reported twice.
    auto errors = load(R"({"entities": [
      {"name": "a", "components": [{"type": "SkeletonAnimation", "skeletonData": "skeletons/nobody"}]},
      {"name": "b", "components": [{"type": "MaskHolder", "mask": ["Enemy", "Nowhere"]}]},
      {"name": "c", "components": [{"type": "RigidBody", "bodyType": "Floating"}]}
    ]})");
    std::vector<std::string> got;
    // Pointer and message are joined with a space so that one search checks the place and the
    // wording together.
    for (const auto& e : errors) got.push_back(e.pointer + " " + e.message);
    ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
    EXPECT_NE(got[0].find("/entities/0/components/0/skeletonData no resource 'skeletons/nobody'"),
              std::string::npos)
        << got[0];
    // The pointer goes down to the list element: "Enemy" at index 0 is a known layer, so the error
    // belongs to index 1.
    EXPECT_NE(got[1].find("/entities/1/components/0/mask/1 unknown layer 'Nowhere'"), std::string::npos)
        << got[1];
    EXPECT_NE(got[2].find("/entities/2/components/0/bodyType"), std::string::npos) << got[2];
}

TEST_F(ContentLoading, ASkeletonIsNamedByItsPathUnderTheContentRoot) {
    auto enemy = engine.resources().load<SkeletonData>("skeletons/enemy");
    ASSERT_TRUE(enemy);
    EXPECT_EQ(enemy->name, "skeletons/enemy");
    // Created before the failing call, since it has to be listening when the message is logged.
    LogCapture log;
    EXPECT_FALSE(AnimationState(enemy).setAnimation(0, "moonwalk", false));
    EXPECT_TRUE(log.contains("skeleton 'skeletons/enemy' has no animation 'moonwalk'"));

    // A broken one in the first root: its problems name the file the same way, not where the root lies.
    std::filesystem::create_directories(dir / "skeletons");
    std::ofstream(dir / "skeletons" / "broken.json") << R"({"bones": []})";
    // Drops the message about the missing animation, so the checks below look only at what the
    // broken file logs.
    log.clear();
    EXPECT_EQ(engine.resources().load<SkeletonData>("skeletons/broken"), nullptr);
    EXPECT_TRUE(log.contains("skeleton: skeletons/broken.json:/bones: expected a non-empty list of bones"));
    // The file was found under the temporary root, so an absolute path in any message would
    // contain this directory.
    EXPECT_FALSE(log.contains(dir.string()));
}

}  // namespace
