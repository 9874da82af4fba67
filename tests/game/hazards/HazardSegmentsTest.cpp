// The hazard segments of the real content: in each world, setting off the segment's hazard (the first gas
// box of the chain, the switch over the ball, the switch of the arrow gun) kills every enemy placed in it.
#include "game/enemies/Enemy1.h"
#include "game/hazards/GasBox.h"
#include "game/hazards/SwitchTrigger.h"
#include "game/player/ShootingWorld.h"

namespace {

class HazardSegments : public shooting::ShootingWorld {
  protected:
    /// Places `segment` far from the course with an enemy at each of its markers; returns the enemies.
    std::vector<engine::Ref<game::Enemy1>> place(const std::string& segment, engine::Entity*& root) {
        root = spawn(segment, {200, 0});
        std::vector<engine::Ref<game::Enemy1>> enemies;
        for (engine::Entity* marker : eng->findAllWithTag("EnemySpawnPos"))
            if (marker->parent() == root)
                enemies.push_back(
                    spawn("templates/enemies/Enemy", marker->position().xy())->get<game::Enemy1>());
        return enemies;
    }
};

TEST_F(HazardSegments, EachHazardKillsEveryEnemyOfItsSegment) {
    loadMainGame();
    frames(1);
    for (int w = 1; w <= 10; ++w) {
        for (const char* kind : {"GasYard", "BallDrop", "ArrowRow"}) {
            std::string name = "templates/world" + std::to_string(w) + "/" + kind;
            SCOPED_TRACE(name);
            engine::Entity* root = nullptr;
            auto enemies = place(name, root);
            ASSERT_GE(enemies.size(), 2u);
            frames(2);  // the detectors report what they overlap
            int before = controller().killedEnemy;
            if (std::string(kind) == "GasYard") {
                game::GasBox* first = root->getInChildren<game::GasBox>();
                ASSERT_NE(first, nullptr);
                first->blow();
            } else {
                game::SwitchTrigger* lever = root->getInChildren<game::SwitchTrigger>();
                ASSERT_NE(lever, nullptr);
                ASSERT_TRUE(lever->metalBall || lever->arrowGun) << "the detector found the contraption";
                lever->triggerTheSwitch();
            }
            frames(120);
            for (auto& e : enemies) EXPECT_TRUE(!e || e->IsDead);
            EXPECT_EQ(controller().killedEnemy - before, static_cast<int>(enemies.size()))
                << "each counted once";
            eng->destroy(root);
            frames(1);
        }
    }
}

}  // namespace
