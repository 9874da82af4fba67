// The player's bullet (constant speed, mirror ricochets) and the tracker of enemies within reach.
#include <cmath>

#include "engine/physics/RigidBody.h"
#include "game/bullets/PlayerBullet.h"
#include "game/enemies/Enemy1.h"
#include "game/player/EnemyInRangeCheck.h"
#include "game/player/ShootingWorld.h"

using engine::Vec2;
using game::PlayerBullet;

namespace {

// Each test sets up its obstacles or enemies first, then takes a flying bullet from fire() and
// steps the world frame by frame before reading its velocity.
class PlayerBulletTest : public shooting::ShootingWorld {
  protected:
    // The direction need not be of unit length: it is normalised once, and both the starting angle
    // and fly() use the result, so sprite and flight agree. For {1, -1} the bullet starts at -45
    // degrees.
    PlayerBullet& fire(Vec2 at, Vec2 direction) {
        Vec2 d = direction.normalized();
        engine::Entity* e =
            spawn("templates/bullets/PlayerBullet", at, std::atan2(d.y, d.x) * engine::kRadToDeg);
        auto* b = e->get<PlayerBullet>();
        b->fly(d);
        return *b;
    }
};

TEST_F(PlayerBulletTest, AMirrorSendsItOffAtTheMirrorAngleAtExactlyItsSpeedTurnedToItsHeading) {
    box("Reflect", {0, -1.1f}, {20, 0.2f}, "ReflectObjects");
    PlayerBullet& b = fire({-1, 0}, {1, -1});
    // Stepping single frames lets the checks see the bullet on the first frame it stops
    // descending. If it never bounces, guard reaches 60, the loop ends and the assertion fails.
    int guard = 0;
    while (b.velocity().y < 0 && ++guard < 60) frames(1);
    ASSERT_LT(guard, 60);
    Vec2 v = b.velocity();
    EXPECT_NEAR(v.length(), b.throwForce, 1e-3f);
    EXPECT_NEAR(v.x, v.y, 1e-3f);  // came in at −45°, leaves at +45°
    EXPECT_NEAR(b.entity().rotation(), 45, 1e-2f);
}

TEST_F(PlayerBulletTest, APlainColliderGetsNoMirrorBounceAndAnySpeedChangeIsUndoneNextFrame) {
    box("Default", {0, -1.1f}, {20, 0.2f});
    PlayerBullet& b = fire({-1, 0}, {1, -1});
    frames(20);
    // The physics bounced it off (the bullet is fully elastic); the sprite follows the new heading.
    Vec2 v = b.velocity();
    EXPECT_GT(v.y, 0);
    EXPECT_NEAR(b.entity().rotation(), std::atan2(v.y, v.x) * engine::kRadToDeg, 1e-2f);
    // {2, 1} has length about 2.24 and slope 0.5. A frame later the length is throwForce again and
    // the slope still 0.5, so only the magnitude is corrected.
    b.entity().get<engine::RigidBody>()->setVelocity({2, 1});
    frames(1);
    EXPECT_NEAR(b.velocity().length(), b.throwForce, 1e-3f);
    EXPECT_NEAR(b.velocity().y / b.velocity().x, 0.5f, 1e-3f);
}

TEST_F(PlayerBulletTest, OneBulletHarmsOnlyTheFirstEnemyItsZonesMeet) {
    eng->createEntity("Player")->setTag("Player");
    // Two enemies in a row at body height; the bullet passes both body zones and the first's is first.
    auto* first = spawn("templates/enemies/Enemy", {2, 0})->get<game::Enemy1>();
    auto* second = spawn("templates/enemies/Enemy", {3.2f, 0})->get<game::Enemy1>();
    PlayerBullet& b = fire({0, 0.85f}, {1, 0});
    // Half a second must carry the bullet past x = 3.2, or the second enemy's survival would show
    // nothing.
    frames(30);
    EXPECT_TRUE(first->IsDead);
    EXPECT_FALSE(second->IsDead);
    EXPECT_TRUE(b.isDamageDealed);
    // The bullet was not slowed by the kill.
    EXPECT_NEAR(b.velocity().length(), b.throwForce, 1e-3f);
}

class EnemyInRangeTest : public shooting::ShootingWorld {
  protected:
    EnemyInRangeTest() { eng->createEntity("Player")->setTag("Player"); }
    // The tracker is created on the first call and shared by later ones, so its list persists
    // until a test clears or replaces it.
    game::EnemyInRangeCheck& reach() {
        if (!tracker) tracker = eng->createEntity("Reach")->add<game::EnemyInRangeCheck>();
        return *tracker;
    }
    game::EnemyInRangeCheck* tracker = nullptr;
};

TEST_F(EnemyInRangeTest, EntriesAndExitsKeepOneListingPerEntry) {
    engine::Entity* enemy = spawn("templates/enemies/Enemy", {0, 0});
    auto& collider = *enemy->get<engine::BoxCollider>();
    struct Case {
        const char* moves;  // e: enter, x: exit
        size_t listed;
    };
    // Two entries of one collider list it twice, and an exit removes a single listing: "eex" goes
    // 1, 2, 1. An exit on an empty list leaves it empty.
    for (Case c : {Case{"exex", 0}, Case{"ee", 2}, Case{"eex", 1}, Case{"x", 0}}) {
        reach().enemyInRangeList.clear();
        for (const char* m = c.moves; *m; ++m)
            *m == 'e' ? reach().onTriggerEnter(collider) : reach().onTriggerExit(collider);
        EXPECT_EQ(reach().enemyInRangeList.size(), c.listed) << c.moves;
    }
    // An untagged collider is never listed.
    reach().enemyInRangeList.clear();
    reach().onTriggerEnter(*box("Default", {5, 5}, {1, 1})->get<engine::BoxCollider>());
    EXPECT_TRUE(reach().enemyInRangeList.empty());
}

TEST_F(EnemyInRangeTest, DeadDestroyedAndEnemyLessEntriesCountAsDead) {
    engine::Entity* a = spawn("templates/enemies/Enemy", {0, 0});
    engine::Entity* b = spawn("templates/enemies/Enemy", {3, 0});
    engine::Entity* bossLike = eng->createEntity("NoEnemy1");
    bossLike->setTag("Enemy");
    EXPECT_TRUE(reach().isAllEnemyDead());  // empty
    reach().enemyInRangeList = {bossLike};
    EXPECT_TRUE(reach().isAllEnemyDead());
    // The living a is listed twice beside b, so marking a dead still leaves b to make the answer
    // false.
    reach().enemyInRangeList = {bossLike, a, b, a};
    EXPECT_FALSE(reach().isAllEnemyDead());
    a->get<game::Enemy1>()->IsDead = true;
    EXPECT_FALSE(reach().isAllEnemyDead());
    // Checked both before and after the next frame, because a destroyed entry must count as dead
    // at once.
    eng->destroy(b);
    EXPECT_TRUE(reach().isAllEnemyDead());
    frames(1);  // and once its memory is gone
    EXPECT_TRUE(reach().isAllEnemyDead());
}

}  // namespace
