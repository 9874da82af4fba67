// The scene as the built-in player reads it: tags, hit zones, the state of enemies and switches, and walls
// answered by the physics world. A tool engine and a few entities; no window, no scene controller.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/PolylineRenderer.h"
#include "game/autoplay/AutoplayView.h"
#include "game/hazards/SwitchTrigger.h"
#include "game/tools/ToolEngine.h"

namespace {

using engine::Entity;
using engine::Vec2;
using game::AutoplayPlanner;
using game::AutoplayScreen;

// A box's bounds in the physics world carry the polygons' skin (0.01) and some rounding.
constexpr float kSkin = 0.02f;

// Layers as the content puts them: enemies, hit zones and hazards are not level geometry.
engine::BoxCollider* box(Entity& e, Vec2 size, bool trigger, const char* layer) {
    e.setLayer(engine::Layers::index(layer));
    auto* c = e.add<engine::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    // Comes after the size and the trigger flag are set, so that the shape is refreshed with both.
    c->refreshShape();
    return c;
}

// Gives each test its own engine with one line renderer tagged as the sight. Tests place entities,
// draw a sight through it and read the scene back through one view, which keeps target ids from
// one read to the next.
class AutoplayViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        eng = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 1, nullptr});
        Entity* lazer = eng->createEntity("Lazer");
        lazer->setTag("Lazer");
        line = lazer->add<engine::PolylineRenderer>();
    }
    // An enemy standing at x on the ground line y = 0, with its body box and the two hit zones.
    Entity* enemy(float x) {
        Entity* e = eng->createEntity("Enemy");
        e->setTag("Enemy");
        e->setPosition({x, 0.9f, 0});
        box(*e, {0.8f, 1.8f}, false, "Enemy");
        // The head is created before the body, and a test below expects the zones in that order.
        // Positions are in world space even for a child: the head's centre lies at 1.55, not at
        // 0.9 + 1.55.
        for (auto [name, y] : {std::pair{"HeadShot", 1.55f}, std::pair{"BodyShot", 0.85f}}) {
            Entity* zone = eng->createEntity(name, e);
            zone->setPosition({x, y, 0});
            box(*zone, {0.6f, 0.6f}, true, "HitZone");
        }
        return e;
    }
    // No frame is stepped in these tests, so moved and new colliders are synced into the physics
    // world before the view reads it. Values to compare across two reads are copied out first, as
    // guardId is.
    const AutoplayScreen& read(std::vector<engine::Vec3> sight) {
        line->setPoints(std::move(sight));
        eng->system<engine::PhysicsSystem>().syncTransforms();
        return view.read(*eng);
    }
    // What the shot along the drawn sight meets first, as an entity.
    Entity* first(std::vector<engine::Vec3> sight) {
        // Follows the sight itself, with no shift to a muzzle. When nothing is met the id is 0,
        // which the view turns into null.
        const AutoplayScreen& screen = read(std::move(sight));
        return view.target(AutoplayPlanner::firstTarget(screen, screen.sight));
    }

    // Owns the entities and the line renderer that the plain pointers refer to. It is declared
    // before the view and so destroyed after it.
    std::unique_ptr<engine::Engine> eng;
    engine::PolylineRenderer* line = nullptr;
    game::AutoplayView view;
};

TEST_F(AutoplayViewTest, EnemiesGasBoxesAndSwitchesReadWithTheirShapesAndState) {
    Entity* guard = enemy(5);
    Entity* gas = eng->createEntity("GasBox");
    gas->setTag("GasBox");
    gas->setPosition({3.5f, 1.6f, 0});
    box(*gas, {0.8f, 0.8f}, false, "Hazard");
    Entity* lever = eng->createEntity("Switch");
    lever->setPosition({3, 2, 0});
    box(*lever, {0.4f, 0.4f}, true, "Hazard");
    auto* sw = lever->add<game::SwitchTrigger>();

    const AutoplayScreen& screen = read({{0, 1.6f, 0}, {12, 1.6f, 0}});
    ASSERT_EQ(screen.sight.size(), 2u);
    ASSERT_EQ(screen.enemies.size(), 1u);
    EXPECT_TRUE(screen.enemies[0].standing);
    // The body box is 0.8 wide around x = 5, so its left edge is at 4.6. The head zone's top below
    // is 1.55 + 0.3 = 1.85.
    EXPECT_NEAR(screen.enemies[0].body.lo.x, 4.6f, kSkin);
    ASSERT_EQ(screen.enemies[0].zones.size(), 2u);
    EXPECT_NEAR(screen.enemies[0].zones[0].hi.y, 1.85f, kSkin) << "the head first";
    ASSERT_EQ(screen.gasBoxes.size(), 1u);
    EXPECT_EQ(screen.gasBoxes[0].position, (Vec2{3.5f, 1.6f}));
    EXPECT_EQ(screen.gasBoxes[0].shapes.size(), 1u);
    ASSERT_EQ(screen.switches.size(), 1u);
    EXPECT_FALSE(screen.switches[0].used);
    EXPECT_FALSE(screen.homeMenu || screen.winPanel || screen.losePanel) << "no scene controller, no screens";
    const game::AutoplayTargetId guardId = screen.enemies[0].id;
    EXPECT_EQ(view.target(guardId), guard);

    // This flag belongs to the switch component and marks it as used; the collider has a separate
    // flag of the same name.
    sw->isTrigger = true;
    // Puts the guard in a fallen state: both hit zones inactive and the body collider off. The
    // enemy stays in the list, but as not standing and without zones.
    guard->findChild("HeadShot")->setActive(false);
    guard->findChild("BodyShot")->setActive(false);
    guard->get<engine::BoxCollider>()->setEnabled(false);
    const AutoplayScreen& after = read({{0, 1.6f, 0}, {12, 1.6f, 0}});
    EXPECT_TRUE(after.switches[0].used);
    EXPECT_FALSE(after.enemies[0].standing);
    EXPECT_TRUE(after.enemies[0].zones.empty());
    EXPECT_EQ(after.enemies[0].id, guardId) << "a target keeps its name";

    // The next read still sets two points, so it is the disabled renderer that empties the sight
    // and, with it, the target lists.
    line->setEnabled(false);
    const AutoplayScreen& hidden = read({{0, 1.6f, 0}, {12, 1.6f, 0}});
    EXPECT_TRUE(hidden.sight.empty());
    EXPECT_TRUE(hidden.enemies.empty() && hidden.gasBoxes.empty() && hidden.switches.empty())
        << "without a sight there is nothing to aim at";
}

TEST_F(AutoplayViewTest, TheGroundStopsTheShotButAMirrorPassesItOn) {
    Entity* target = enemy(6);
    Entity* wall = eng->createEntity("Crate");
    wall->setPosition({3, 1.5f, 0});
    // On this layer the box counts as level geometry. It spans x from 2.75 to 3.25 and stands
    // between the gun at 0 and the enemy at 6.
    box(*wall, {0.5f, 3}, false, "Default");
    EXPECT_EQ(first({{0, 1.55f, 0}, {12, 1.55f, 0}}), nullptr) << "the shot ends in the crate";
    // The tag alone turns the same box into a mirror. The sight below ends its first leg on the
    // near face at 2.75 and runs back to 0, away from the enemy.
    wall->setTag("ReflectObjects");
    EXPECT_EQ(first({{0, 1.55f, 0}, {2.75f, 1.55f, 0}, {0, 1.55f, 0}}), nullptr)
        << "bounced back, away from it";
    // Coming from x = 12, the line enters the head zone at 6.3, well before the box's far face at
    // 3.25.
    EXPECT_EQ(first({{12, 1.55f, 0}, {0, 1.55f, 0}}), target) << "from the other side, before the crate";
}

TEST_F(AutoplayViewTest, ADestroyedTargetsNameIsNeverGivenAgain) {
    Entity* gone = enemy(6);
    // Using at() makes an empty list throw and fail the test instead of reading past the end.
    const game::AutoplayTargetId goneId = read({{0, 1.55f, 0}, {12, 1.55f, 0}}).enemies.at(0).id;
    eng->destroy(gone);
    // Stands in the same place as the destroyed one, so position can't tell them apart. No frame
    // runs in between, yet the next read must list the new enemy first, under a new id.
    Entity* next = enemy(6);
    const game::AutoplayTargetId nextId = read({{0, 1.55f, 0}, {12, 1.55f, 0}}).enemies.at(0).id;
    EXPECT_NE(nextId, goneId);
    EXPECT_EQ(view.target(goneId), nullptr);
    EXPECT_EQ(view.target(nextId), next);
}

}  // namespace
