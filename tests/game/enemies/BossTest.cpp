// The boss: hit points and the health bar, the win at zero, the shot a hit cancels, the aim line's watch
// stuck on a boss whose alert a hit cleared, and the bar filled by assembly on a boss level.
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/ui/SpriteWidget.h"
#include "game/bullets/EnemyBullet.h"
#include "game/enemies/BossHPBar.h"
#include "game/hazards/HazardFixture.h"
#include "game/player/ReflectRays.h"

using engine::Vec2;
using fixture::Json;
using game::Boss;
using game::BossHPBar;

namespace {

class BossTest : public fixture::HazardFixture {
  protected:
    // Looked up through the controller on each call, so it follows whichever controller the latest
    // start() set up.
    BossHPBar& bar() const { return *controller()->bossHPBar->get<BossHPBar>(); }
    float fill() const { return bar().hpFill->fillAmount; }
    int enemyBullets() const {
        int n = 0;
        // The cast result is added as 0 or 1, so n ends as the number of EnemyBullet components
        // visited.
        world->forEachComponent(
            [&n](engine::Component& c) { n += dynamic_cast<game::EnemyBullet*>(&c) != nullptr; });
        return n;
    }
};

TEST_F(BossTest, FourHitsOfFiveDrainTheBarByQuartersAndTheFourthWins) {
    game::GameController& gc = start();
    Boss& b = boss({4, 0});
    // This boss is placed by hand, so the test gives the bar its total before any hit; the fill is
    // a fraction of that total.
    bar().setTotalHP(b.totalHP);
    gc.startGame();
    // With 20 hit points and 5 damage a hit, 15, 10, 5 and 0 remain, which gives these fractions.
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        // Checked before each hit, so the win can only come from the fourth.
        EXPECT_FALSE(gc.hasOutcome()) << "hit " << i;
        b.onHitByBullet({1, 0}, {4, 1}, 5);
        EXPECT_FLOAT_EQ(fill(), expected[i]) << "hit " << i;
    }
    EXPECT_TRUE(b.IsDead);
    EXPECT_TRUE(gc.hasOutcome());
    EXPECT_TRUE(world->find("WinPanel")->activeSelf());
    EXPECT_EQ(kills(), 1);
    EXPECT_EQ(game::GameConstant::getCurrentLevel(), 2);
}

TEST_F(BossTest, ADamageBeyondTheHitPointsKillsOnceAndStopsTheBarAtZero) {
    game::GameController& gc = start();
    Boss& b = boss({4, 0});
    bar().setTotalHP(b.totalHP);
    gc.startGame();
    // The capture has to be live before the hits, since it is what shows that the second one logs
    // nothing more.
    engine::LogCapture log;
    b.onHitByBullet({1, 0}, {4, 1}, 30);
    b.onHitByBullet({1, 0}, {4, 1}, 30);
    // 20 - 30 leaves -10, and a second hit that still counted would make it -40. The boss keeps
    // the negative value while the bar stops at 0.
    EXPECT_FLOAT_EQ(b.currentHP, -10);
    EXPECT_FLOAT_EQ(bar().currentHP, 0);
    EXPECT_FLOAT_EQ(fill(), 0);
    EXPECT_EQ(kills(), 1);
    EXPECT_EQ(log.count("currentHP  "), 1);
    EXPECT_FALSE(log.contains("already decided"));
}

TEST_F(BossTest, AHitWithinTheDelayCancelsTheShotAndWithoutOneItFires) {
    for (bool hit : {true, false}) {
        SCOPED_TRACE(hit ? "hit" : "not hit");
        start();
        Boss& b = boss({4, 0});
        b.prepareToShootBack = true;
        b.shootBack();
        frames(6);  // 0.1 s
        if (hit) b.onHitByBullet({1, 0}, {4, 1}, 5);
        // Together with the first 6 frames this makes 0.6 s, long enough for an uncancelled shot
        // to fire. The alert ends cleared either way, by the hit or by the shot.
        frames(30);
        EXPECT_EQ(enemyBullets(), hit ? 0 : 1);
        EXPECT_FALSE(b.prepareToShootBack);
    }
}

TEST_F(BossTest, TheWatchStaysOnAHitBossAndMarksNoOtherEnemy) {
    start();
    Boss& b = boss({4, -1});
    game::Enemy1& other = enemy({4, 3});
    engine::Entity* line = world->createEntity("Lazer");
    line->add<engine::PolylineRenderer>();
    auto* rays = line->add<game::ReflectRays>();
    rays->checkEnemyLayer = engine::PhysicsSystem::mask({"Enemy"});
    rays->active();
    auto aimAt = [&](Vec2 target) {
        rays->startPoint = {0, 0};
        // The target can serve as the direction only because the start point is the origin.
        rays->direction = target;
        frames(1);
    };
    aimAt({4, 0});
    ASSERT_EQ(rays->lastCheckedEnemy.get(), &b.entity());
    EXPECT_TRUE(b.prepareToShootBack);
    // The hit clears the alert while the boss is still the watched enemy, which is the state the
    // following aims depend on.
    b.onHitByBullet({1, 0}, {4, 0}, 5);
    aimAt({4, 8});     // off both
    aimAt({4, 3.9f});  // onto the other enemy
    aimAt({4, 8});
    EXPECT_EQ(rays->lastCheckedEnemy.get(), &b.entity());
    EXPECT_FALSE(other.prepareToShootBack);
    // Waits half a second so that a shot scheduled by any of the aim changes would have appeared.
    frames(30);
    EXPECT_EQ(enemyBullets(), 0);
}

TEST_F(BossTest, ABossLevelFillsAndShowsTheBarFromTheBoss) {
    // The template has to exist before start() loads it as the level's arena.
    writeTemplate("t/Arena", fixture::straight("Arena", {{"BossSpawnPos", 3, 0}}));
    start(11, "t/Arena");
    BossHPBar& hp = bar();
    EXPECT_TRUE(controller()->bossHPBar->activeSelf());
    EXPECT_FLOAT_EQ(hp.totalHP, 20);
    EXPECT_FLOAT_EQ(hp.currentHP, 20);

    // After this restart the bar is reached through controller() again, not through hp, which was
    // taken from the earlier start.
    start(1);
    EXPECT_FALSE(controller()->bossHPBar->activeSelf()) << "the bar stays hidden without a boss";
}

}  // namespace
