// A boss level played through over the real content: level 11 from a fresh save, taps scripted whenever the
// aim from the gun's pivot meets one of the boss's hit zones, until the boss dies and the level is won.
#include "engine/ui/SpriteWidget.h"
#include "game/enemies/Boss.h"
#include "game/enemies/BossHPBar.h"
#include "game/player/ShootingWorld.h"
#include "game/progress/GameConstant.h"

namespace {

class BossLevel : public shooting::ShootingWorld {
  protected:
    game::Boss* findBoss() const {
        game::Boss* boss = nullptr;
        eng->forEachComponent([&boss](engine::Component& c) {
            if (!boss) boss = dynamic_cast<game::Boss*>(&c);
        });
        return boss;
    }

    /// The aim from the pivot toward the aim point meets a hit zone of `boss` within 12 units.
    bool aimOnBoss(const game::Boss& boss) const {
        game::PlayerController& p = player();
        if (!p.startAiming || !p.aimRotation || !p.aimPoint) return false;
        engine::Vec2 from = p.aimRotation->position().xy();
        engine::Vec2 dir = (p.aimPoint->position().xy() - from).normalized();
        auto hit = physics->raycast(from, dir, 12, engine::PhysicsSystem::mask({"HitZone"}));
        return hit && hit->entity().parent() == &boss.entity();
    }
};

TEST_F(BossLevel, LevelElevenFromAFreshSaveIsWonByShootingTheBossDown) {
    game::GameConstant::setCurrentLevel(11);
    loadMainGame();
    frames(1);
    game::GameController& gc = controller();
    ASSERT_EQ(gc.currentLevel, 11);
    engine::Ref<game::Boss> boss = findBoss();
    ASSERT_TRUE(boss) << "the boss arena places a boss";
    game::BossHPBar* bar = gc.bossHPBar->get<game::BossHPBar>();
    ASSERT_TRUE(gc.bossHPBar->activeSelf());
    EXPECT_FLOAT_EQ(bar->totalHP, 20);

    gc.startGame();
    int taps = 0;
    // Two minutes of real time is many laps of the arena's loop.
    for (int frame = 0; frame < 60 * 120 && !gc.hasOutcome(); ++frame) {
        if (boss && aimOnBoss(*boss)) {
            tap();
            ++taps;
        } else {
            frames(1);
        }
    }
    ASSERT_TRUE(gc.hasOutcome());
    EXPECT_TRUE(gc.dialogWinGame->activeSelf()) << "won, not lost";
    EXPECT_FALSE(player().IsDead);
    EXPECT_EQ(gc.killedEnemy, 1);
    EXPECT_FLOAT_EQ(bar->currentHP, 0);
    EXPECT_FLOAT_EQ(bar->hpFill->fillAmount, 0);
    EXPECT_EQ(game::GameConstant::getCurrentLevel(), 12);
    EXPECT_GE(taps, 4);
}

}  // namespace
