// Level 1 of the real content from a fresh save, headless: a player who taps whenever the gun points at a
// living enemy kills every enemy and wins; a player who never taps is shot and loses.
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/enemies/Enemy1.h"
#include "game/player/ShootingWorld.h"
#include "game/progress/GameConstant.h"

namespace {

// Longest a run may take before the test gives up: level 1 takes well under a minute of real time.
constexpr int kMaxFrames = 60 * 180;
// The seed picks level 1's two middle segments; this one draws a ramp and a tower, whose enemies are met by
// the sight itself (this player shoots only at enemies, never at a switch or a gas box beside them).
constexpr uint64_t kSeed = 8;
// Radius of the player bullet's collider in the content.
constexpr float kBulletRadius = 0.04f;

class LevelOneTest : public shooting::ShootingWorld {
  protected:
    LevelOneTest() : ShootingWorld(kSeed) {
        loadMainGame();
        frames(1);
        enemies = eng->findAllWithTag("Enemy").size();
        controller().startGame();
    }

    /// The gun's straight shot would enter a hit zone of a living enemy before meeting anything solid, along
    /// its middle and both its edges (a bullet is a disc, not a ray).
    bool gunOnLivingEnemy() const {
        game::PlayerController& p = player();
        if (!p.gunNose || !p.aimRotation || !p.aimPoint) return false;
        engine::Vec2 muzzle = p.playerSkeletonAnim->boneWorldPosition(*p.gunNose);
        engine::Vec2 dir = (p.aimPoint->position() - p.aimRotation->position()).xy().normalized();
        engine::Vec2 side = engine::Vec2{-dir.y, dir.x} * kBulletRadius;
        const game::Enemy1* target = nullptr;
        for (float edge : {0.0f, 1.0f, -1.0f}) {
            auto hit = physics->raycast(muzzle + side * edge, dir, 12,
                                        engine::PhysicsSystem::mask({"HitZone", "Default", "Reflect"}));
            if (!hit || hit->entity().layer() != engine::Layers::index("HitZone")) return false;
            engine::Entity* owner = hit->entity().parent();
            auto* enemy = owner ? owner->get<game::Enemy1>() : nullptr;
            if (!enemy || enemy->IsDead || (target && enemy != target)) return false;
            target = enemy;
        }
        return true;
    }

    /// Runs until the attempt has an outcome; taps (when `shoot`) whenever the shot would hit and may fire.
    void run(bool shoot) {
        for (int i = 0; i < kMaxFrames && !controller().hasOutcome(); ++i) {
            game::PlayerController& p = player();
            if (shoot && p.startAiming && p.countShootDelay >= p.shootDelay && gunOnLivingEnemy()) {
                tap();
                ++taps;
            } else {
                frames(1);
            }
        }
    }

    size_t enemies = 0;
    int taps = 0;
};

TEST_F(LevelOneTest, TappingOnEveryEnemyKillsThemAllAndWins) {
    ASSERT_GT(enemies, 0u);
    EXPECT_EQ(controller().currentLevel, 1);
    run(true);
    ASSERT_TRUE(controller().hasOutcome());
    EXPECT_FALSE(player().IsDead);
    EXPECT_EQ(controller().killedEnemy, static_cast<int>(enemies));
    EXPECT_EQ(game::GameConstant::getCurrentLevel(), 2);
    EXPECT_GE(taps, static_cast<int>(enemies));
    for (engine::Entity* e : eng->findAllWithTag("Enemy"))
        if (auto* en = e->get<game::Enemy1>(); en && !en->IsDead)
            ADD_FAILURE() << "an enemy at (" << e->position().x << ", " << e->position().y << ") survived";
}

TEST_F(LevelOneTest, NeverTappingGetsThePlayerShotAndLoses) {
    run(false);
    ASSERT_TRUE(controller().hasOutcome());
    EXPECT_TRUE(player().IsDead);
    EXPECT_EQ(controller().killedEnemy, 0);
    EXPECT_EQ(game::GameConstant::getCurrentLevel(), 1);
    EXPECT_FALSE(controller().dialogLoseGame->activeSelf()) << "the fall is seen before the panel";
    frames(60);
    EXPECT_TRUE(controller().dialogLoseGame->activeSelf());
}

}  // namespace
