// The hit-stop of a kill in the real scene: game time stands still for a few real frames whatever the time
// scale in force (normal play, a shooting stretch's slow motion, the death beat), which carries on exactly
// after it; kills at once do not add up.
#include <string>
#include <vector>

#include "game/course/Node.h"
#include "game/enemies/Enemy1.h"
#include "game/player/ShootingWorld.h"

using game::Enemy1;
using game::GameController;
using game::Node;

namespace {

class HitStopTest : public shooting::ShootingWorld {
  protected:
    /// A fresh attempt of the real scene, running, with the nodes of a shooting stretch at hand.
    void freshRun() {
        loadMainGame();
        frames(1);
        controller().startGame();
        engine::Entity* holder = eng->createEntity("TestNodes");
        start = holder->add<Node>();
        start->actionType = Node::ACTION_TYPE::START_SHOOT;
        start->animationType = Node::ANIM_TYPE::IDLE;
        start->startDegree = 10;
        start->endDegree = 40;
        start->actionTime = 1;
        end = holder->add<Node>();
        end->actionType = Node::ACTION_TYPE::END_SHOOT;
        end->animationType = Node::ANIM_TYPE::IDLE;
    }
    Enemy1* enemyAhead(float dx) {
        engine::Vec3 at = player().entity().position();
        return spawn("templates/enemies/Enemy", {at.x + dx, at.y})->get<Enemy1>();
    }
    /// Frames run until game time moves again, and the real seconds they took.
    int heldFrames(double& realSeconds) {
        int n = 0;
        realSeconds = 0;
        for (; n < 120; ++n) {
            eng->step(shooting::kFrame);
            if (eng->time().deltaTime != 0) break;
            realSeconds += eng->time().unscaledDeltaTime;
        }
        return n;
    }

    Node* start = nullptr;
    Node* end = nullptr;
};

TEST_F(HitStopTest, AKillHoldsGameTimeBrieflyAndTheScaleInForceCarriesOnExactly) {
    struct Case {
        const char* when;
        float scale;
    };
    for (const Case& c : {Case{"normal play", GameController::kNormalTimeScale}, Case{"slow motion", 0.3f},
                          Case{"the death beat", GameController::kDeathBeatTimeScale}}) {
        SCOPED_TRACE(c.when);
        freshRun();
        Enemy1* victim = enemyAhead(4);
        Enemy1* bystander = enemyAhead(5);  // still alive in reach: the slow motion goes on after the kill
        Enemy1* second = enemyAhead(6);
        frames(2);
        if (c.scale == 0.3f) player().changePlayerAction(*start, *end);
        if (c.scale == GameController::kDeathBeatTimeScale) player().playerDead();
        frames(1);
        ASSERT_EQ(eng->time().timeScale, c.scale);
        const float fixedStep = eng->time().fixedDeltaTime;
        const double gameBefore = eng->time().time;

        victim->onHitByBullet({1, 0}, victim->entity().position().xy());
        second->onHitByExplosion();  // a second kill in the same frame: no longer a hold
        double held = 0;
        int n = heldFrames(held);
        EXPECT_EQ(n, 4) << "0.06 s of 1/60 s frames";
        EXPECT_LE(held, GameController::kHitStopSeconds + shooting::kFrame);
        EXPECT_EQ(eng->time().timeScale, c.scale);
        EXPECT_EQ(eng->time().fixedDeltaTime, fixedStep);
        EXPECT_GT(eng->time().time, gameBefore);
        EXPECT_FALSE(bystander->IsDead);
        EXPECT_EQ(controller().killedEnemy, 2);
    }
}

// A tap while the hold stands time still is neither lost nor early: it fires in the frame the hold ends,
// where it would have fired in the frame after the kill without a hold.
TEST_F(HitStopTest, ATapDuringTheHoldFiresAsTheHoldEnds) {
    freshRun();
    Enemy1* victim = enemyAhead(4);
    enemyAhead(5);
    frames(2);
    player().changePlayerAction(*start, *end);
    frames(1);
    const int loaded = controller().bulletLeft;
    victim->onHitByBullet({1, 0}, victim->entity().position().xy());
    eng->step(shooting::kFrame);
    ASSERT_TRUE(eng->time().held);
    input->injectPress({640, 420});
    eng->step(shooting::kFrame);
    input->injectRelease({640, 420});
    int frame = 0;
    for (; frame < 10 && eng->time().held; ++frame) {
        EXPECT_EQ(controller().bulletLeft, loaded) << "held frame " << frame;
        eng->step(shooting::kFrame);
    }
    EXPECT_FALSE(eng->time().held);
    EXPECT_EQ(controller().bulletLeft, loaded - 1) << "fired as the hold ended";
}

// The death beat is game time like the rest: a kill during it (the last bullet still flying) delays the
// lose panel by the hold's frames and no more, and ends no slow motion: the beat keeps its own.
TEST_F(HitStopTest, AKillDuringTheDeathBeatDelaysItsPanelByTheHoldOnly) {
    auto framesToPanel = [&](bool killDuringBeat) {
        freshRun();
        Enemy1* victim = enemyAhead(4);
        frames(2);
        player().playerDead();
        frames(5);
        if (killDuringBeat) victim->onHitByBullet({1, 0}, victim->entity().position().xy());
        int n = 0;
        while (!controller().dialogLoseGame->activeSelf() && n < 600) {
            frames(1);
            ++n;
        }
        EXPECT_EQ(eng->time().timeScale, GameController::kNormalTimeScale);
        return n;
    };
    int plain = framesToPanel(false);
    EXPECT_EQ(framesToPanel(true), plain + 4);
}

}  // namespace
