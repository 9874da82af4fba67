// Hazards: the gas box's fuse and chains of blasts, blasts on dead enemies and on the boss, switches and
// their detectors, metal balls crushing enemies, arrows killing along their path, the launcher's swing.
#include <map>

#include "engine/physics/RigidBody.h"
#include "game/hazards/ArrowGun.h"
#include "game/hazards/ExplosionEffect.h"
#include "game/hazards/GasBox.h"
#include "game/hazards/GunArrowBullet.h"
#include "game/hazards/HazardFixture.h"
#include "game/hazards/MetalBall.h"
#include "game/hazards/SwitchTrigger.h"

using engine::Entity;
using engine::Vec2;
using fixture::Json;
using game::SwitchTrigger;

namespace {

// Sets off gas boxes, switches, balls and arrow guns in the small level and checks who dies, how
// often it is counted and when. The constructor adds the hazards' templates to those of the base
// fixture, and lever() builds a switch with its detector at chosen places. A test calls start(),
// spawns its pieces, steps frames so that physics can report overlaps, and only then triggers the
// hazard. Kills are read from the controller, and entities that may vanish are watched through
// engine::Ref.
class Hazards : public fixture::HazardFixture {
  protected:
    Hazards() {
        // The radius of 1.2 decides what a box reaches; the spacing of boxes and enemies in the
        // tests below depends on it.
        writeTemplate("t/Blast", {{"name", "Blast"},
                                  {"layer", "Hazard"},
                                  {"components",
                                   {{{"type", "CircleCollider"}, {"isTrigger", true}, {"radius", 1.2}},
                                    {{"type", "Explosion"}}}}});
        writeTemplate(
            "t/Flash",
            {{"name", "Flash"},
             {"components",
              {{{"type", "SpriteRenderer"}, {"sprite", "explosion"}}, {{"type", "ExplosionEffect"}}}}});
        writeTemplate(
            "t/GasBox",
            {{"name", "GasBox"},
             {"tag", "GasBox"},
             {"layer", "Hazard"},
             {"components",
              {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {0.8, 0.8}}},
               {{"type", "GasBox"}, {"explosionRange", "t/Blast"}, {"effectExplosion", "t/Flash"}}}}});
        // A hanging ball (radius `r`) with its contraption, and a switch whose detector covers `detector`.
        writeTemplate("t/Ball", {{"name", "BallRig"},
                                 {"components", {{{"type", "MetalBall"}, {"mBall", "ball"}}}},
                                 {"children",
                                  {{{"name", "Ball"},
                                    {"id", "ball"},
                                    {"tag", "MetalBall"},
                                    {"layer", "Hazard"},
                                    {"components",
                                     {{{"type", "RigidBody"}, {"bodyType", "Kinematic"}},
                                      {{"type", "CircleCollider"}, {"radius", 0.9}, {"density", 20}},
                                      {{"type", "MetalBallCollideCheck"}}}}}}}});
        // The key `laucher` must stay spelled this way to match the component's field. The tagged
        // Body child is what a detector overlaps, while the ArrowGun component sits on the root,
        // which is the entity the switch ends up holding.
        writeTemplate(
            "t/Gun",
            {{"name", "GunRig"},
             {"components", {{{"type", "ArrowGun"}, {"arrow", "arrow"}, {"laucher", "launcher"}}}},
             {"children",
              {{{"name", "Body"},
                {"tag", "ArrowGun"},
                {"layer", "Hazard"},
                {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {0.6, 0.4}}}}}},
               {{"name", "Launcher"}, {"id", "launcher"}},
               {{"name", "Arrow"},
                {"id", "arrow"},
                {"components",
                 {{{"type", "GunArrowBullet"}, {"collideLayer", {"Enemy"}}, {"throwForce", 20}}}}}}}});
    }

    /// A lever at `at` of `type` with a 1×1 detector at `detector`.
    SwitchTrigger& lever(Vec2 at, SwitchTrigger::ITEM_TYPE type, Vec2 detector) {
        // The rig is spawned at the origin, so the children's positions are world positions. The
        // detector finds its lever through the id `handle`, given in mSwitch.
        Json t = {{"name", "Lever"},
                  {"children",
                   {{{"name", "Handle"},
                     {"id", "handle"},
                     {"layer", "Hazard"},
                     {"position", {at.x, at.y}},
                     {"components",
                      {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {0.3, 0.6}}},
                       {{"type", "SwitchTrigger"}, {"itemType", static_cast<int>(type)}}}}},
                    {{"name", "Detector"},
                     {"layer", "Detector"},
                     {"position", {detector.x, detector.y}},
                     {"components",
                      {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 1}}},
                       {{"type", "SwitchFindItem"}, {"mSwitch", "handle"}}}}}}}};
        // A new number for each call keeps a second lever from overwriting the first one's
        // template.
        writeTemplate("t/Lever" + std::to_string(++levers_), t);
        Entity* rig = spawn("t/Lever" + std::to_string(levers_), {0, 0});
        return *rig->findChild("Handle")->get<SwitchTrigger>();
    }

    int levers_ = 0;
};

TEST_F(Hazards, TwoBulletsAFewFramesApartExplodeTheBoxOnceAFuseAfterTheFirst) {
    start();
    // The Ref turns false once the box is destroyed, which is how the moment of the explosion is
    // detected. `gas` is a plain reference and must not be used after that.
    engine::Ref<Entity> box = spawn("t/GasBox", {3, 0.4f});
    game::GasBox& gas = *box->get<game::GasBox>();
    frames(1);
    engine::LogCapture log;
    gas.blow();
    double lit = world->time().time;
    frames(3);  // 0.05 s
    // This second hit lands halfway through the 0.1 s fuse.
    gas.blow();
    double blown = 0;
    for (int i = 0; i < 20 && blown == 0; ++i) {
        frames(1);
        if (!box) blown = world->time().time;
    }
    frames(20);
    // The tolerance is one and a half frames, 0.025 s. Had the second hit restarted the fuse, the
    // box would have gone after about 0.15 s, 0.05 s too late, and the check would fail.
    EXPECT_NEAR(blown - lit, 0.1, 1.5 / 60);
    EXPECT_GE(blown - lit, 0.1 - 1e-6);
    int blasts = 0;
    world->forEachComponent(
        [&blasts](engine::Component& c) { blasts += dynamic_cast<game::ExplosionEffect*>(&c) != nullptr; });
    EXPECT_EQ(blasts, 1) << "one visual explosion still fading";
}

TEST_F(Hazards, AChainOfBoxesExplodesInOrderAtLeastAFuseApart) {
    start();
    std::vector<engine::Ref<Entity>> boxes;
    // Boxes are 0.8 wide and stand 1 apart, so from the first box the next one's near side is 0.6
    // away and the third one's 1.6. With a blast radius of 1.2 the first blast reaches only its
    // neighbour, and the third box must wait for the second.
    for (int i = 0; i < 3; ++i)
        boxes.push_back(spawn("t/GasBox", {2.0f + 1.0f * static_cast<float>(i), 0.5f}));
    frames(1);
    boxes[0]->get<game::GasBox>()->blow();
    std::map<int, double> blownAt;
    for (int f = 0; f < 120; ++f) {
        frames(1);
        // The count check keeps the first frame in which a box is missing; without it every later
        // frame would overwrite the time.
        for (int i = 0; i < 3; ++i)
            if (!boxes[static_cast<size_t>(i)] && !blownAt.count(i)) blownAt[i] = world->time().time;
    }
    ASSERT_EQ(blownAt.size(), 3u);
    EXPECT_GE(blownAt[1] - blownAt[0], 0.1 - 1e-6);
    EXPECT_GE(blownAt[2] - blownAt[1], 0.1 - 1e-6);
}

TEST_F(Hazards, ABlastKillsTheLivingOnceAndSparesTheDeadAndTheBoss) {
    start();
    game::Enemy1& dead = enemy({2.6f, 0});
    game::Enemy1& alive = enemy({3.4f, 0});
    // Standing half a unit lower, the boss covers x 2.55 to 3.45 and y -0.5 to 1.4, so the gas box
    // at (3, 0.4) goes off right inside its collider. Its hit points stay at 20 although it is
    // plainly in range.
    game::Boss& b = boss({3, -0.5f});
    dead.onHitByBullet({1, 0}, {2.6f, 1});
    ASSERT_EQ(kills(), 1);
    game::GasBox& gas = *spawn("t/GasBox", {3, 0.4f})->get<game::GasBox>();
    frames(1);
    gas.blow();
    frames(30);
    EXPECT_TRUE(alive.IsDead);
    // One kill from the bullet and one from the blast; counting the dead enemy again would give 3.
    EXPECT_EQ(kills(), 2);
    EXPECT_FALSE(b.IsDead);
    EXPECT_FLOAT_EQ(b.currentHP, 20);
}

TEST_F(Hazards, ASpentSwitchDoesNothingAndLogsNothing) {
    start();
    Entity* rig = spawn("t/Ball", {5, 4});
    SwitchTrigger& s = lever({0, 0}, SwitchTrigger::ITEM_TYPE::METAL_BALL, {5, 4});
    // The detector fills in metalBall only once physics has reported the overlap, so the switch
    // must not be triggered before these frames.
    frames(2);
    ASSERT_EQ(s.metalBall.get(), rig);
    {
        engine::LogCapture log;
        s.triggerTheSwitch();
        EXPECT_EQ(log.count("triggerTheSwitch "), 1);
    }
    EXPECT_FLOAT_EQ(s.entity().localRotation(), -37);
    // Turning the handle away from -37 makes a second flip visible: if the spent switch acted
    // again, the angle would not stay at 5.
    s.entity().setLocalRotation(5);
    engine::LogCapture log;
    s.triggerTheSwitch();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FLOAT_EQ(s.entity().localRotation(), 5);
}

TEST_F(Hazards, ABallSwitchWhoseDetectorSawOnlyAGunFlipsWithoutEffect) {
    start();
    Entity* gun = spawn("t/Gun", {5, 1});
    SwitchTrigger& s = lever({0, 0}, SwitchTrigger::ITEM_TYPE::METAL_BALL, {5, 1});
    frames(2);
    // The detector records what it overlaps even when it does not match the lever's type. The
    // type, METAL_BALL, decides what is triggered, and metalBall is empty here, so the gun stays
    // idle while the handle still flips.
    ASSERT_EQ(s.arrowGun.get(), gun);
    s.triggerTheSwitch();
    frames(2);
    EXPECT_TRUE(s.isTrigger);
    EXPECT_FLOAT_EQ(s.entity().localRotation(), -37);
    EXPECT_FALSE(gun->get<game::ArrowGun>()->startShotAnim);
    EXPECT_FALSE(gun->findChild("Arrow")->get<game::GunArrowBullet>()->isShoot);
}

TEST_F(Hazards, TwoBallsOnOneDetectorReleaseTheOneReportedLast) {
    start();
    Entity* first = spawn("t/Ball", {5, 4});
    SwitchTrigger& s = lever({0, 0}, SwitchTrigger::ITEM_TYPE::METAL_BALL, {5, 4});
    frames(2);
    // The second ball is spawned after the first has been reported, which fixes the order. At x
    // 5.3 with radius 0.9 it still overlaps the detector's span of 4.5 to 5.5, and its report
    // replaces the first ball's.
    Entity* last = spawn("t/Ball", {5.3f, 4});
    frames(2);
    ASSERT_EQ(s.metalBall.get(), last);
    s.triggerTheSwitch();
    frames(1);
    EXPECT_TRUE(last->get<game::MetalBall>()->isActive);
    EXPECT_FALSE(first->get<game::MetalBall>()->isActive);
    // Still kinematic means still held: only the released ball is handed over to gravity.
    EXPECT_TRUE(first->findChild("Ball")->get<engine::RigidBody>()->isKinematic());
}

TEST_F(Hazards, ABallOverTwoEnemiesCountsTwoKillsAndSparesTheBoss) {
    start();
    game::Enemy1& a = enemy({4.6f, 0});
    game::Enemy1& c = enemy({5.4f, 0});
    game::Boss& b = boss({8, 0});
    // The ball spans x 4.1 to 5.9 and so hangs over both enemies, whose boxes cover 4.2 to 5.0 and
    // 5.0 to 5.8. Its underside is at 2.6, clear of their heads at 1.8, so nothing touches before
    // the release.
    Entity* rig = spawn("t/Ball", {5, 3.5f});
    Entity* overBoss = spawn("t/Ball", {8, 3.5f});
    frames(2);
    EXPECT_FALSE(a.IsDead) << "a held ball hangs still";
    rig->get<game::MetalBall>()->activeMetalBall();
    overBoss->get<game::MetalBall>()->activeMetalBall();
    frames(90);
    EXPECT_TRUE(a.IsDead);
    EXPECT_TRUE(c.IsDead);
    EXPECT_EQ(kills(), 2);
    EXPECT_FALSE(b.IsDead);
    EXPECT_FLOAT_EQ(b.currentHP, 20);
}

TEST_F(Hazards, AnArrowKillsAlongItsPathFromItsFirstFrameAndSparesTheBoss) {
    start();
    // The arrow rests at (0, 0.9); the first enemy's box begins 0.8 ahead of it.
    Entity* gun = spawn("t/Gun", {0, 0.9f});
    game::Enemy1& near = enemy({1.2f, 0});
    game::Enemy1& behind = enemy({2.6f, 0});
    game::Boss& b = boss({5.5f, 0});
    frames(1);
    gun->get<game::ArrowGun>()->shootArrow();
    frames(1);
    ASSERT_TRUE(near.IsDead);
    Entity* blood = near.entity().findChild("Blood");
    ASSERT_NE(blood, nullptr);
    // The blood appears where the arrow meets the box: the near side is at 1.2 - 0.4 = 0.8, at the
    // arrow's height of 0.9.
    EXPECT_NEAR(blood->position().x, 0.8f, 1e-3);
    EXPECT_NEAR(blood->position().y, 0.9f, 1e-3);
    EXPECT_FALSE(behind.IsDead);
    // Half a second is 30 frames; the other eight leave room for the pauses.
    frames(38);  // half a second of game time, and the two kills' hit-stops
    EXPECT_TRUE(behind.IsDead);
    EXPECT_EQ(kills(), 2);
    EXPECT_FALSE(b.IsDead);
    EXPECT_FLOAT_EQ(b.currentHP, 20);
    EXPECT_EQ(gun->findChild("Arrow"), nullptr) << "the arrow is gone half a second after firing";
}

TEST_F(Hazards, TheLauncherSwingsThreeDegreesAFrameUpToTwentyOrMore) {
    struct Case {
        float from, after;
    };
    // A swing goes on while the angle is below 20, so from 0 it passes 18 and stops at 21, and
    // from 18 one step is enough. Starting at exactly 20 it does not move. The angles 350 and -30
    // stay put as well, which fits -30 being compared as 330.
    for (Case c : {Case{0, 21}, Case{350, 350}, Case{20, 20}, Case{-30, -30}, Case{18, 21}}) {
        SCOPED_TRACE(c.from);
        start();
        Entity* gun = spawn("t/Gun", {0, 5});
        Entity* launcher = gun->findChild("Launcher");
        launcher->setLocalRotation(c.from);
        gun->get<game::ArrowGun>()->shootArrow();
        // The longest swing, 0 to 21, needs seven steps, so twelve frames would also reveal one
        // that failed to stop.
        frames(12);
        EXPECT_FLOAT_EQ(launcher->localRotation(), c.after);
    }
}

}  // namespace
