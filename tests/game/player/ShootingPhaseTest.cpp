// The shooting phase on the real scene: the ammunition strip, the shot delay across phases, the aim sweep,
// death while aiming, and the shoot-back at the end of a phase.
#include <cmath>

#include "engine/render/PolylineRenderer.h"
#include "engine/ui/PositionTween.h"
#include "game/bullets/EnemyBullet.h"
#include "game/bullets/PlayerBullet.h"
#include "game/enemies/Enemy1.h"
#include "game/player/ReflectRays.h"
#include "game/player/ShootingWorld.h"
#include "game/screens/BulletUI.h"

using game::Node;
using ACTION = game::Node::ACTION_TYPE;

namespace {

// Loads the real scene but enters and leaves the shooting phase by handing the player two nodes
// made here, so no course has to be run to reach one. The sweep from 10 to 40 degrees in 1 s gives
// a rate of 30 degrees per second.
class ShootingPhaseTest : public shooting::ShootingWorld {
  protected:
    ShootingPhaseTest() {
        loadMainGame();
        frames(1);
        engine::Entity* holder = eng->createEntity("TestNodes");
        start = holder->add<Node>();
        start->actionType = ACTION::START_SHOOT;
        start->animationType = Node::ANIM_TYPE::IDLE;
        start->startDegree = 10;
        start->endDegree = 40;
        start->actionTime = 1;
        end = holder->add<Node>();
        end->actionType = ACTION::END_SHOOT;
        end->animationType = Node::ANIM_TYPE::IDLE;
    }
    // The first argument is the node whose action takes effect; endPhase passes the same pair the
    // other way round.
    void beginPhase() { player().changePlayerAction(*start, *end); }
    void endPhase() { player().changePlayerAction(*end, *start); }
    template <class T>
    size_t count() const {
        size_t n = 0;
        // The visit can reach components that are no longer alive, so both tests must hold before
        // one is counted; the bool adds 0 or 1.
        eng->forEachComponent([&n](engine::Component& c) { n += dynamic_cast<T*>(&c) && c.isAlive(); });
        return n;
    }
    bool iconFull(size_t i) const {
        return controller().bulletUIList.at(i)->get<game::BulletUI>()->bulletAvailableUI->activeSelf();
    }
    game::ReflectRays& line() const { return *eng->findWithTag("Lazer")->get<game::ReflectRays>(); }

    Node* start = nullptr;
    Node* end = nullptr;
};

// shootBullet is called directly, past the tap and its delay, so a whole magazine can be fired
// without running a frame.
TEST_F(ShootingPhaseTest, AMagazineOfShotsEmptiesTheIconsInOrderThenNothingFiresUntilTheReload) {
    game::GameController& gc = controller();
    const size_t magazine = static_cast<size_t>(gc.totalBullet);
    // With a single icon the order of emptying could not be seen.
    ASSERT_GT(magazine, 1u);
    ASSERT_EQ(gc.bulletUIList.size(), magazine);
    for (size_t shot = 0; shot < magazine; ++shot) {
        player().shootBullet();
        // Icons empty from index 0: after shot 1, icons 0 and 1 are empty and those from 2 on are
        // full.
        for (size_t i = 0; i < magazine; ++i) EXPECT_EQ(iconFull(i), i > shot) << "shot " << shot << " icon " << i;
    }
    EXPECT_EQ(gc.bulletLeft, 0);
    EXPECT_EQ(count<game::PlayerBullet>(), magazine);
    // One shot too many must neither create a bullet nor take the count below zero.
    player().shootBullet();
    EXPECT_EQ(count<game::PlayerBullet>(), magazine);
    EXPECT_EQ(gc.bulletLeft, 0);

    // The end of a phase with an empty magazine reloads it.
    beginPhase();
    endPhase();
    EXPECT_EQ(gc.bulletLeft, gc.totalBullet);
    for (size_t i = 0; i < magazine; ++i) EXPECT_TRUE(iconFull(i));
}

// The delay counter runs on game time and only within a phase; leaving the phase freezes it and
// the next phase goes on from the same value.
TEST_F(ShootingPhaseTest, TheShotDelayCountsOnlyWhileAimingAndCarriesIntoTheNextPhase) {
    game::GameController& gc = controller();
    beginPhase();
    EXPECT_FLOAT_EQ(eng->time().timeScale, 0.3f);
    EXPECT_NEAR(eng->time().fixedDeltaTime, 0.006f, 1e-6f);
    const int full = gc.totalBullet;
    tap();  // the first tap of the level fires at once
    EXPECT_EQ(gc.bulletLeft, full - 1);
    // 40 frames of 1/60 s at time scale 0.3 are about 0.2 s of game time, inside the bounds
    // checked below.
    frames(40);
    endPhase();
    float carried = player().countShootDelay;
    EXPECT_GT(carried, 0.15f);
    EXPECT_LT(carried, 0.3f);
    EXPECT_FLOAT_EQ(eng->time().timeScale, 1);
    frames(60);
    EXPECT_FLOAT_EQ(player().countShootDelay, carried);

    beginPhase();
    tap();
    EXPECT_EQ(gc.bulletLeft, full - 1);  // too early: ignored, not queued
    while (player().countShootDelay < player().shootDelay) frames(1);
    // Exactly one bullet goes now. Had the early tap been kept, the count would be lower than full
    // − 2.
    tap();
    EXPECT_EQ(gc.bulletLeft, full - 2);
}

// The end angle sets the rate of the sweep and is not a stop.
TEST_F(ShootingPhaseTest, TheAimSweepsAtTheNodesRateAndKeepsTurningPastTheEnd) {
    beginPhase();
    engine::Entity& pivot = *player().aimRotation;
    EXPECT_FLOAT_EQ(pivot.rotation(), 10);
    frames(100);  // 0.5 s of game time at 0.3
    // 0.5 s at 30 degrees per second adds 15 to the starting 10.
    EXPECT_NEAR(pivot.rotation(), 25, 0.05f);
    frames(200);
    // 200 more frames are 1 s of game time and 30 degrees more: 55, beyond the node's end of 40.
    EXPECT_NEAR(pivot.rotation(), 55, 0.1f);
    // The aim line starts at the pivot and runs through the aim point.
    engine::Vec2 dir = (line().direction - line().startPoint).normalized();
    EXPECT_NEAR(std::atan2(dir.y, dir.x) * engine::kRadToDeg, pivot.rotation(), 0.5f);
}

TEST_F(ShootingPhaseTest, ABulletPointsAlongItsFlightWhicheverWayThePlayerFaces) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "facing right" : "facing left");
        player().setPlayerFacingRight(right);
        beginPhase();
        frames(30);  // the gun hand has reached the aim
        player().shootBullet();
        game::PlayerBullet* bullet = nullptr;
        // The callback overwrites its result, so the last living bullet visited is the one
        // examined.
        eng->forEachComponent([&bullet](engine::Component& c) {
            if (auto* b = dynamic_cast<game::PlayerBullet*>(&c); b && b->isAlive()) bullet = b;
        });
        ASSERT_NE(bullet, nullptr);
        // The comma steps a frame after each pass, so the first pass checks the bullet as it was
        // created, before it has moved.
        for (int frame = 0; frame < 3; ++frame, frames(1)) {
            engine::Vec2 v = bullet->velocity().normalized();
            EXPECT_EQ(v.x > 0, right);
            float radians = bullet->entity().rotation() * engine::kDegToRad;
            // Cosine and sine are compared, not angles, so that 180 and −180 degrees count as the
            // same heading when the bullet flies left.
            EXPECT_NEAR(std::cos(radians), v.x, 1e-4f);
            EXPECT_NEAR(std::sin(radians), v.y, 1e-4f);
        }
        endPhase();
    }
}

// The slow motion of the aim gives way to the death beat's, not to normal time: the fall is seen.
TEST_F(ShootingPhaseTest, DyingWhileAimingPlaysTheDeathBeatAndHidesTheLine) {
    beginPhase();
    frames(2);
    auto* lr = line().entity().get<engine::PolylineRenderer>();
    EXPECT_TRUE(lr->enabled());
    player().playerDead();
    frames(2);
    EXPECT_FLOAT_EQ(eng->time().timeScale, game::GameController::kDeathBeatTimeScale);
    EXPECT_FALSE(player().startAiming);
    EXPECT_FALSE(lr->enabled());
    EXPECT_FALSE(line().glowLine->enabled());
    // Read after death, so that the tap is shown to spend nothing.
    int before = controller().bulletLeft;
    tap();
    EXPECT_EQ(controller().bulletLeft, before);
}

// Three enemies stand in reach and one is flagged dead, so two bullets are expected.
TEST_F(ShootingPhaseTest, AnEndShootNodeMakesEveryLivingEnemyInReachFireAndSlidesTheStripOut) {
    engine::Vec3 at = player().entity().position();
    spawn("templates/enemies/Enemy", {at.x + 4, at.y});
    auto* dead = spawn("templates/enemies/Enemy", {at.x + 5, at.y})->get<game::Enemy1>();
    spawn("templates/enemies/Enemy", {at.x + 6, at.y});
    dead->IsDead = true;
    frames(2);  // the reach area sees them
    beginPhase();
    endPhase();
    auto* tween = controller().groupBulletUI->get<engine::PositionTween>();
    EXPECT_EQ(tween->to, controller().bulletStripHidden());
    // Time is back at normal speed, so 17 frames are about 0.28 s and the next two make about 0.32
    // s: the shots fall due between them, at 0.3 s.
    frames(17);
    EXPECT_EQ(count<game::EnemyBullet>(), 0u);
    frames(2);
    EXPECT_EQ(count<game::EnemyBullet>(), 2u);
}

// No END_SHOOT node is reached here: the kill itself must end the phase, and the checks follow
// with no frame run in between.
TEST_F(ShootingPhaseTest, TheLastKillInReachEndsSlowMotionAtOnce) {
    engine::Vec3 at = player().entity().position();
    auto* enemy = spawn("templates/enemies/Enemy", {at.x + 4, at.y})->get<game::Enemy1>();
    // Lets the reach area register the enemy before the phase begins.
    frames(2);
    beginPhase();
    enemy->onHitByBullet({1, 0}, {at.x + 4, at.y + 1});
    EXPECT_FLOAT_EQ(eng->time().timeScale, 1);
    EXPECT_FALSE(player().startAiming);
    EXPECT_FALSE(line().isActive);
    EXPECT_EQ(controller().killedEnemy, 1);
}

}  // namespace
