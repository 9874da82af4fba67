// Ordinary enemies: the shoot-back timing, a kill cancelling the shot, the aim of the enemy bullet, and the
// kill by a bullet through a hit zone, with its marker when that zone is the head.
#include <cmath>

#include "engine/physics/RigidBody.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "engine/ui/Gui.h"
#include "game/bullets/EnemyBullet.h"
#include "game/bullets/PlayerBullet.h"
#include "game/enemies/Enemy1.h"
#include "game/enemies/HeadshotMarker.h"
#include "game/player/ShootingWorld.h"

using engine::Vec2;
using game::Enemy1;

namespace {

// Every test begins with a tagged player and one living enemy, both at the origin. Tests that need
// a particular aim move the player before alerting the enemy.
class EnemyTest : public shooting::ShootingWorld {
  protected:
    EnemyTest() {
        playerEntity = eng->createEntity("Player");
        playerEntity->setTag("Player");
        enemy = spawn("templates/enemies/Enemy", {0, 0})->get<Enemy1>();
    }
    /// The enemy bullets in the scene.
    std::vector<game::EnemyBullet*> bullets() const {
        std::vector<game::EnemyBullet*> out;
        eng->forEachComponent([&out](engine::Component& c) {
            // Bullets already destroyed are left out, so an expired shot is not counted.
            if (auto* b = dynamic_cast<game::EnemyBullet*>(&c); b && b->isAlive()) out.push_back(b);
        });
        return out;
    }
    // The alert is set first because a scheduled shot fires only if prepareToShootBack still holds
    // when its delay runs out.
    void alertAndShootBack() {
        enemy->prepareToShootBack = true;
        enemy->shootBack();
    }

    engine::Entity* playerEntity = nullptr;
    Enemy1* enemy = nullptr;
};

TEST_F(EnemyTest, TwoShootBacksWithinTheDelayFireOnceAfterThreeTenthsOfASecond) {
    alertAndShootBack();
    frames(6);
    enemy->shootBack();
    frames(11);  // 17 frames: not yet 0.3 s
    EXPECT_TRUE(bullets().empty());
    // 19 frames are about 0.317 s, just past the delay, whereas 17 are about 0.283 s.
    frames(2);
    EXPECT_EQ(bullets().size(), 1u);
    EXPECT_FALSE(enemy->prepareToShootBack);
    // The second call came at frame 6, so its shot falls due near frame 24; this runs to frame 29.
    frames(10);  // the second scheduled shot finds the alert cleared
    EXPECT_EQ(bullets().size(), 1u);
}

TEST_F(EnemyTest, AnEnemyKilledWithinTheDelayDoesNotFire) {
    alertAndShootBack();
    frames(10);
    enemy->onHitByBullet({1, 0}, {0, 1});
    // Runs to 30 frames in all, well past the 0.3 s at which the shot was due.
    frames(20);
    EXPECT_TRUE(bullets().empty());
    EXPECT_TRUE(enemy->IsDead);
}

TEST_F(EnemyTest, TheShotAimsHalfAUnitAheadOfThePlayerWhicheverWayThePlayerFaces) {
    // The half unit is added along world x, not along the facing: for a player at (3, 4) the aim
    // point is (3.5, 4) both times, about 48.8 degrees from the enemy at the origin.
    for (float facing : {1.0f, -1.0f}) {
        playerEntity->setPosition({3, 4, 0});
        playerEntity->setLocalScale({facing, 1});
        alertAndShootBack();
        frames(19);
        std::vector<game::EnemyBullet*> shots = bullets();
        ASSERT_FALSE(shots.empty());
        // On the second pass the first shot may still be flying, so the last one in visiting order
        // is taken as the new one.
        game::EnemyBullet& shot = *shots.back();
        Vec2 expected = Vec2{3.5f, 4}.normalized();
        EXPECT_NEAR(shot.flyDirection.x, expected.x, 1e-5f);
        EXPECT_NEAR(shot.flyDirection.y, expected.y, 1e-5f);
        EXPECT_NEAR(shot.entity().rotation(), std::atan2(4.0f, 3.5f) * engine::kRadToDeg, 1e-3f);
    }
}

TEST_F(EnemyTest, TheEnemyBulletFliesAlongItsOwnAxisAndExpiresAfterThreeSeconds) {
    playerEntity->setPosition({-100, 0, 0});  // far away: the shot misses
    alertAndShootBack();
    frames(19);
    ASSERT_EQ(bullets().size(), 1u);
    game::EnemyBullet& shot = *bullets().front();
    engine::Vec3 before = shot.entity().position();
    // Sixty frames are one second, so the distance covered equals throwForce in units per second.
    frames(60);
    engine::Vec3 moved = shot.entity().position() - before;
    EXPECT_NEAR(std::hypot(moved.x, moved.y), shot.throwForce, 0.05f);
    EXPECT_LT(moved.x, 0);
    // With the second already flown this makes four seconds, beyond the bullet's lifetime.
    frames(3 * 60);
    EXPECT_TRUE(bullets().empty());
}

TEST_F(EnemyTest, ABulletThroughTheHeadKillsOnceThrowsTheRagdollAndTurnsTheZonesOff) {
    // The bullet starts above the enemy, turned -90 degrees to match its downward flight, so it
    // meets the head zone before the body.
    auto* b = spawn("templates/bullets/PlayerBullet", {0, 4}, -90)->get<game::PlayerBullet>();
    b->fly({0, -1});
    frames(20);
    EXPECT_TRUE(enemy->IsDead);
    EXPECT_TRUE(b->isDamageDealed);
    EXPECT_FALSE(enemy->entity().findChild("HeadShot")->activeSelf());
    EXPECT_FALSE(enemy->entity().findChild("BodyShot")->activeSelf());
    ASSERT_TRUE(enemy->ragdoll2D->isActive());
    EXPECT_FALSE(enemy->bodyBox->enabled());
    EXPECT_NE(enemy->entity().findChild("Blood"), nullptr);
    // A second kill cause finds it dead and changes nothing.
    enemy->onHitByMetalBall();
    enemy->onHitByExplosion();
    EXPECT_FALSE(enemy->isRemoveBodyBox);
    // The Ref turns null once the enemy is destroyed; the plain pointer in the fixture would
    // dangle.
    engine::Ref<Enemy1> watch = enemy;
    frames(3 * 60 + 5);
    EXPECT_FALSE(watch);  // removed 3 s after the collapse
}

TEST_F(EnemyTest, OnlyAShotThroughTheHeadPopsTheHeadshotMarkerWhichFloatsUpAndGoes) {
    struct Case {
        const char* shot;
        Vec2 enemyAt, from, direction;
        float degrees;
        bool marker;
    };
    // Each case has its own stretch of x, away from the fixture's enemy at 0 and from the other
    // case. The head case runs first and waits for its marker to vanish, so the body case can
    // expect none at all.
    for (const Case& c : {Case{"through the head", {20, 0}, {20, 4}, {0, -1}, -90, true},
                          Case{"through the body", {40, 0}, {37, 0.6f}, {1, 0}, 0, false}}) {
        SCOPED_TRACE(c.shot);
        Enemy1* target = spawn("templates/enemies/Enemy", c.enemyAt)->get<Enemy1>();
        spawn("templates/bullets/PlayerBullet", c.from, c.degrees)
            ->get<game::PlayerBullet>()
            ->fly(c.direction);
        frames(20);
        ASSERT_TRUE(target->IsDead);
        std::vector<game::HeadshotMarker*> markers;
        eng->forEachComponent([&markers](engine::Component& m) {
            if (auto* h = dynamic_cast<game::HeadshotMarker*>(&m); h && h->isAlive()) markers.push_back(h);
        });
        engine::Gui gui(1280, 720);
        // The marker's text is only known from what a GUI pass draws, so one pass is run and its
        // labels are searched. More than one label may carry the text, hence the check for more
        // than zero.
        eng->runGuiPass(gui);
        size_t said = 0;
        for (const auto& l : gui.labels()) said += l.text == game::HeadshotMarker::kText;
        if (!c.marker) {
            EXPECT_TRUE(markers.empty());
            EXPECT_EQ(said, 0u);
            continue;
        }
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_GT(said, 0u);
        engine::Ref<game::HeadshotMarker> marker = markers[0];
        float head = target->entity().position().y + 1.55f;  // the zone's height in the template
        // The enemy stands at y = 0, so head is 1.55. After 20 frames the marker has to be above
        // its starting offset of kAboveHead, not merely at it.
        EXPECT_GT(marker->entity().position().y, head + game::HeadshotMarker::kAboveHead) << "rising";
        frames(60);
        EXPECT_FALSE(marker) << "gone within a second";
    }
}

TEST_F(EnemyTest, AMetalBallsVictimCollapsesAndBleedsAndIsRemovedLater) {
    enemy->onHitByMetalBall();
    EXPECT_TRUE(enemy->IsDead);
    EXPECT_TRUE(enemy->ragdoll2D->isActive()) << "crushed, it collapses rather than stand";
    EXPECT_FALSE(enemy->bodyBox->enabled());
    EXPECT_FALSE(enemy->entity().findChild("HeadShot")->activeSelf());
    EXPECT_NE(enemy->entity().findChild("Blood"), nullptr);
    engine::Ref<Enemy1> watch = enemy;
    // The 5 extra frames leave a margin beyond the 3 s removal delay.
    frames(3 * 60 + 5);
    EXPECT_FALSE(watch);
}

TEST_F(EnemyTest, AnExplosionKillCollapsesHalfASecondLaterWithoutBlood) {
    enemy->onHitByExplosion();
    EXPECT_TRUE(enemy->IsDead);
    // Death is immediate but the collapse is delayed: at 25 frames, about 0.42 s, the ragdoll is
    // still off, and at 33 frames, 0.55 s, it is on.
    frames(25);
    EXPECT_FALSE(enemy->ragdoll2D->isActive());
    frames(8);
    EXPECT_TRUE(enemy->ragdoll2D->isActive());
    EXPECT_EQ(enemy->entity().findChild("Blood"), nullptr);
}

}  // namespace
