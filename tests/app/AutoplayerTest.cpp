// The built-in player's tap rule: what a shot along the drawn aim line meets first.
#include <gtest/gtest.h>

#include "app/Autoplayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/hazards/SwitchTrigger.h"
#include "game/tools/ToolEngine.h"

namespace {

using engine::Entity;
using engine::Vec3;

// Layers as the content puts them: enemies, hit zones and hazards are not level geometry.
engine::BoxCollider* box(Entity& e, engine::Vec2 size, bool trigger, const char* layer) {
    e.setLayer(engine::Layers::index(layer));
    auto* c = e.add<engine::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    c->refreshShape();
    return c;
}

class AutoplayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        eng = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 1, nullptr});
    }
    // An enemy standing at x on the ground line y = 0, with its body box and the two hit zones.
    Entity* enemy(float x) {
        Entity* e = eng->createEntity("Enemy");
        e->setTag("Enemy");
        e->setPosition({x, 0, 0});
        box(*e, {0.8f, 1.8f}, false, "Enemy");
        for (auto [name, y] : {std::pair{"HeadShot", 1.55f}, std::pair{"BodyShot", 0.85f}}) {
            Entity* zone = eng->createEntity(name, e);
            zone->setPosition({x, y, 0});
            box(*zone, {0.6f, 0.6f}, true, "HitZone");
        }
        return e;
    }
    Entity* first(std::vector<Vec3> line) {
        eng->system<engine::PhysicsSystem>().syncTransforms();
        player.lookAround(*eng);
        return player.firstTarget(*eng, line);
    }

    std::unique_ptr<engine::Engine> eng;
    app::Autoplayer player;
};

TEST_F(AutoplayerTest, TheFirstLivingEnemyAlongTheLineInPathOrder) {
    Entity* near = enemy(3);
    Entity* far = enemy(6);
    // Level at head height: the nearer one first.
    EXPECT_EQ(first({{0, 1.55f, 0}, {12, 1.55f, 0}}), near);
    // Over both heads: nothing.
    EXPECT_EQ(first({{0, 4, 0}, {12, 4, 0}}), nullptr);
    // A bounce: the first segment passes above both, the reflected one comes down through the far one
    // only; path order, not distance from the gun, decides.
    EXPECT_EQ(first({{0, 4, 0}, {8, 4, 0}, {5, 0.5f, 0}}), far);
    // A dead enemy's zones are switched off: the shot goes on to the next one.
    near->findChild("HeadShot")->setActive(false);
    near->findChild("BodyShot")->setActive(false);
    EXPECT_EQ(first({{0, 1.55f, 0}, {12, 1.55f, 0}}), far);
}

TEST_F(AutoplayerTest, TheGroundStopsTheShotButAMirrorPassesItOn) {
    Entity* target = enemy(6);
    Entity* wall = eng->createEntity("Crate");
    wall->setPosition({3, 1.5f, 0});
    box(*wall, {0.5f, 3}, false, "Default");
    EXPECT_EQ(first({{0, 1.55f, 0}, {12, 1.55f, 0}}), nullptr) << "the shot ends in the crate";
    wall->setTag("ReflectObjects");
    EXPECT_EQ(first({{0, 1.55f, 0}, {2.75f, 1.55f, 0}, {0, 1.55f, 0}}), nullptr)
        << "bounced back, away from it";
    EXPECT_EQ(first({{12, 1.55f, 0}, {0, 1.55f, 0}}), target) << "from the other side, before the crate";
}

TEST_F(AutoplayerTest, GasBoxesCountOnlyBesideALivingEnemy) {
    Entity* gas = eng->createEntity("GasBox");
    gas->setTag("GasBox");
    gas->setPosition({3.5f, 1.6f, 0});
    box(*gas, {0.8f, 0.8f}, false, "Hazard");
    const std::vector<Vec3> throughTheBox{{0, 1.6f, 0}, {12, 1.6f, 0}};
    EXPECT_EQ(first(throughTheBox), nullptr) << "no enemy anywhere near";
    enemy(20);
    EXPECT_EQ(first(throughTheBox), nullptr) << "the only enemy stands far beyond the blast";
    Entity* guard = enemy(5);
    EXPECT_EQ(first(throughTheBox), gas);
    guard->findChild("HeadShot")->setActive(false);
    guard->findChild("BodyShot")->setActive(false);
    guard->get<engine::BoxCollider>()->setEnabled(false);
    EXPECT_EQ(first(throughTheBox), nullptr) << "the enemy beside it is dead";
}

TEST_F(AutoplayerTest, ASwitchUntilItHasBeenUsed) {
    Entity* lever = eng->createEntity("Switch");
    lever->setPosition({3, 2, 0});
    box(*lever, {0.4f, 0.4f}, true, "Hazard");
    auto* sw = lever->add<game::SwitchTrigger>();
    const std::vector<Vec3> line{{0, 2, 0}, {12, 2, 0}};
    EXPECT_EQ(first(line), lever);
    sw->isTrigger = true;
    EXPECT_EQ(first(line), nullptr);
}

}  // namespace
