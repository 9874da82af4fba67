// The frame's lifecycle: hook order, creation and destruction inside hooks, lookups, scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

// The tests build entities, advance the engine in fixed frames and check what the hooks left
// behind. Recorder appends its label and the hook's name to the vector that journal points at,
// which the fixture sets to its own log for the length of one test. Adding a component to an
// active entity awakes and enables it at once, while start, the updates and the completion of a
// destroy wait for step(). The other components and the template act from inside hooks or during
// instantiation, where that order matters most.
constexpr double kFrame = 1.0 / 60.0;

// Borrowed, not owned. While it is null, hooks still run but record nothing.
std::vector<std::string>* journal = nullptr;

struct Recorder : Component {
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
    void note(const char* hook) {
        if (journal) journal->push_back(label + hook);
    }
    void awake() override { note(".awake"); }
    void onEnable() override { note(".enable"); }
    void start() override { note(".start"); }
    void update() override { note(".update"); }
    void lateUpdate() override { note(".late"); }
    void onDisable() override { note(".disable"); }
    void onDestroy() override { note(".destroy"); }
};

// The destructor body runs before the members are destroyed, so journal is already null when
// engine goes. Engine is also declared after log and therefore destroyed first.
struct LifecycleTest : ::testing::Test {
    std::vector<std::string> log;
    Engine engine;
    LifecycleTest() { journal = &log; }
    // Hooks that run while the engine is torn down find no journal.
    ~LifecycleTest() override { journal = nullptr; }
    // Matches a whole entry such as "s0.awake" anywhere in the log, whatever its order.
    bool has(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
};

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    Entity* e = engine.createEntity("e");
    e->add<Recorder>();
    EXPECT_EQ(log, (std::vector<std::string>{"r.awake", "r.enable"}));
    engine.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"r.awake", "r.enable", "r.start", "r.update", "r.late"}));
    log.clear();
    // Disabling first shows that the destroy adds no second r.disable, and that an inactive
    // component gets no update in its last frame.
    e->setActive(false);
    engine.destroy(e);
    engine.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"r.disable", "r.destroy"}));
}

TEST_F(LifecycleTest, InactiveEntityAwakesOnFirstActivation) {
    Entity* parent = engine.createEntity("p");
    // Set before the child exists. The child itself is never deactivated; its parent's state alone
    // holds back even awake.
    parent->setActive(false);
    Entity* child = engine.createEntity("c", parent);
    child->add<Recorder>();
    engine.step(kFrame);
    EXPECT_TRUE(log.empty());
    parent->setActive(true);
    engine.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"r.awake", "r.enable", "r.start", "r.update", "r.late"}));
}

// Each update creates one recorder, labelled s0, s1 and so on, and then destroys the spawner's own
// entity while its hook is still running.
struct Spawner : Component {
    int spawned = 0;
    void update() override {
        Entity* e = engine().createEntity("spawned");
        e->add<Recorder>("s" + std::to_string(spawned++));
        engine().destroy(&entity());
    }
};

TEST_F(LifecycleTest, CreatingAndDestroyingInsideUpdateIsSafe) {
    Entity* e = engine.createEntity("spawner");
    Ref<Entity> ref(e);
    e->add<Spawner>();
    engine.step(kFrame);
    // The new component awoke at once but waits for the next frame to start and update.
    EXPECT_TRUE(has("s0.awake"));
    EXPECT_FALSE(has("s0.update"));
    // The reference empties itself once the entity is gone, so it can be tested where the raw
    // pointer e would dangle.
    EXPECT_FALSE(ref);
    engine.step(kFrame);
    EXPECT_TRUE(has("s0.update"));
    EXPECT_FALSE(has("s1.awake"));  // the spawner was gone
    EXPECT_EQ(engine.entityCount(), 1u);
}

struct Partner : Component {
    Entity* found = nullptr;
    void awake() override { found = engine().findWithTag("Target"); }
};

struct OneShotTemplate : Template {
    std::string n = "one";
    const std::string& name() const override { return n; }
    Entity* build(Engine& engine, Entity* parent) const override {
        Entity* root = engine.createEntity("root", parent);
        // Added before the target exists. If awake ran inside add(), as it does outside
        // instantiate(), the lookup would find nothing.
        root->add<Partner>();
        Entity* child = engine.createEntity("target", root);
        child->setTag("Target");
        child->setLocalPosition({1, 0, 0});
        return root;
    }
};

TEST_F(LifecycleTest, InstantiatedComponentsAwakeOnceTheWholeCopyExists) {
    OneShotTemplate tpl;
    Entity* root = engine.instantiate(tpl, {5, 2, 0}, 90);
    ASSERT_NE(root, nullptr);
    auto* p = root->get<Partner>();
    ASSERT_NE(p->found, nullptr);
    EXPECT_EQ(p->found->name(), "target");
    // The child's local (1, 0, 0) turned by 90 degrees becomes (0, 1, 0), and the root's (5, 2, 0)
    // moves it to (5, 3, 0).
    Vec3 world = p->found->position();
    EXPECT_NEAR(world.x, 5, 1e-5);
    EXPECT_NEAR(world.y, 3, 1e-5);
}

TEST_F(LifecycleTest, LookupsSeeOnlyActiveLiveEntities) {
    Entity* a = engine.createEntity("a");
    a->setTag("T");
    Entity* b = engine.createEntity("b");
    b->setTag("T");
    EXPECT_EQ(engine.findAllWithTag("T").size(), 2u);
    a->setActive(false);
    EXPECT_EQ(engine.findWithTag("T"), b);
    // No step follows: a destroyed entity drops out of lookups at once, before its removal
    // completes.
    engine.destroy(b);
    EXPECT_EQ(engine.findWithTag("T"), nullptr);
    EXPECT_EQ(engine.find("b"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyFollowsGameTime) {
    Entity* e = engine.createEntity("e");
    Ref<Entity> ref(e);
    engine.destroy(e, 1.0f);
    // At half speed the first 100 frames are 1.67 s of real time, so a delay counted in real time
    // would already have run out.
    engine.time().timeScale = 0.5f;
    for (int i = 0; i < 100; ++i) engine.step(kFrame);  // 0.83 s of game time
    EXPECT_TRUE(ref);
    // 130 frames at half speed make about 1.08 s, just past the delay.
    for (int i = 0; i < 30; ++i) engine.step(kFrame);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, SceneLoadKeepsOnlyKeptAliveEntities) {
    int loads = 0;
    engine.setSceneLoader([&](Engine& e, const std::string&) {
        ++loads;
        e.createEntity("fresh");
        return true;
    });
    Entity* kept = engine.createEntity("kept");
    engine.keepAlive(kept);
    // Never marked itself; it survives the load because its parent is kept.
    Entity* child = engine.createEntity("child", kept);
    engine.createEntity("scene");
    // Only requests the load. The loader above runs within the next step.
    engine.loadScene("Main");
    EXPECT_NE(engine.find("scene"), nullptr);  // not before the end of the frame
    engine.step(kFrame);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(engine.find("scene"), nullptr);
    EXPECT_EQ(engine.find("kept"), kept);
    EXPECT_EQ(engine.find("child"), child);
    EXPECT_NE(engine.find("fresh"), nullptr);
}

TEST(TransformTest, MirroredParentMapsChildren) {
    Engine engine;
    Entity* parent = engine.createEntity("p");
    parent->setLocalPosition({2, 1, -1});
    // Mirrors x, so the child's world x is 2 - 1 = 1, while y is 1 + 0.5 and z is -1 + 0.25.
    parent->setLocalScale({-1, 1});
    Entity* child = engine.createEntity("c", parent);
    child->setLocalPosition({1, 0.5f, 0.25f});
    Vec3 w = child->position();
    EXPECT_FLOAT_EQ(w.x, 1);
    EXPECT_FLOAT_EQ(w.y, 1.5f);
    EXPECT_FLOAT_EQ(w.z, -0.75f);
    // The inverse must undo the mirroring too: x is (0 - 2) / -1 = 2 and y is 0 - 1 = -1.
    child->setPosition({0, 0, 0});
    EXPECT_NEAR(child->localPosition().x, 2, 1e-6);
    EXPECT_NEAR(child->localPosition().y, -1, 1e-6);
    // Reparenting keeps the world place.
    Entity* other = engine.createEntity("o");
    // The rotation makes the new parent's space differ from the old one, so the local position has
    // to be recomputed for the child to stay at the origin.
    other->setLocalRotation(90);
    child->setParent(other);
    EXPECT_NEAR(child->position().x, 0, 1e-5);
    EXPECT_NEAR(child->position().y, 0, 1e-5);
    EXPECT_EQ(child->siblingIndex(), 0);
}

}  // namespace
