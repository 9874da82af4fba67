// The player controller: the jump arc, straight legs that never overshoot, facing, the animation each
// node type asks for, dressing as the equipped character, and death.
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/course/MathParabola.h"
#include "game/flow/LevelFixture.h"

using engine::Vec3;
using fixture::Json;
using game::MathParabola;
using game::Node;
using game::PlayerController;
using ANIM = game::Node::ANIM_TYPE;

namespace {

// The expected points follow the straight line between the ends, with t held to 0..1, plus a rise
// in y of 4 × height × t × (1 − t). At t = 0.25 and height 1 that is 4 × 0.25 × 0.75 = 0.75; at t
// = 1.5 it is −3, which takes the last row's y from 2 to −1.
TEST(MathParabolaTest, RisesByTheHeightAtHalfwayAndLandsExactly) {
    struct Case {
        Vec3 start, end;
        float height, t;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {4, 2, 1}, 1.5f, 0.5f, {2, 1 + 1.5f, 0.5f}},
        {{-9, -1.1f, 0}, {-5, 0.7f, 0}, 1.5f, 0.5f, {-7, -0.2f + 1.5f, 0}},
        {{0, 0, 0}, {4, 2, 1}, 1.5f, 0, {0, 0, 0}},
        {{0.1f, 0.3f, 0.7f}, {4.3f, 2.9f, 1.1f}, 2.0f, 1, {4.3f, 2.9f, 1.1f}},
        {{0, 0, 0}, {4, 0, 0}, 1, 0.25f, {1, 0.75f, 0}},
        // Outside 0..1 the line stays clamped while the rise goes on: below the end point.
        {{0, 0, 0}, {4, 2, 0}, 1, 1.5f, {4, 2 - 3, 0}},
    };
    // The components are compared apart so that a failure names the axis; z has no rise and must
    // follow the line alone.
    for (const Case& c : cases) {
        Vec3 p = MathParabola::Parabola(c.start, c.end, c.height, c.t);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
    // Bit-exact landing: the run loop measures arrival by distance and depth must match.
    EXPECT_EQ(MathParabola::Parabola({0.1f, 0.3f, 0.7f}, {4.3f, 2.9f, 1.1f}, 2, 1), Vec3(4.3f, 2.9f, 1.1f));
}

// Plays level 1 on a small written world, then calls the controller's methods directly with two
// nodes of its own. Templates and scene are written before play, since the level is built from
// them.
class PlayerTest : public fixture::LevelFixture {
  protected:
    PlayerTest() {
        withSkeletons();
        writeTemplate("t/Start", fixture::straight("Start"));
        writeTemplate("t/Deco", {{"name", "Deco"}});
        writeTemplate("t/Nodes",
                      {{"name", "Nodes"},
                       {"children",
                        {{{"name", "A"}, {"position", {0, 0}}, {"components", {{{"type", "Node"}}}}},
                         {{"name", "B"}, {"position", {4, 2}}, {"components", {{{"type", "Node"}}}}}}}});
        writeScene({{"world1Templates", {"t/Start", "t/Start", "t/Start"}},
                    {"world1BackgroundTemplates", {"t/Deco"}}});
        play(1);
        frames(1);  // sets the frame time that the calls below move by: 1/60 s
        // Instantiated at the origin, so the children's offsets are their world positions: A at
        // (0, 0) and B at (4, 2).
        engine::Entity* nodes =
            world->instantiate(world->resources().load<engine::Template>("t/Nodes"), {0, 0, 0});
        a = nodes->findChild("A")->get<Node>();
        b = nodes->findChild("B")->get<Node>();
    }

    engine::SkeletonAnimation& skeleton() const {
        return *player().entity().get<engine::SkeletonAnimation>();
    }
    // An empty track gives an empty name, so a comparison with an expected animation fails instead
    // of dereferencing null.
    std::string playing(int track) const {
        const engine::TrackEntry* e = skeleton().current(track);
        return e ? e->name() : "";
    }

    Node* a = nullptr;
    Node* b = nullptr;
};

// Each direct playerRun call advances the jump by the frame time set in the fixture, so progress
// is counted in calls and not in frames run.
TEST_F(PlayerTest, AJumpLegFollowsTheArcAndAZeroJumpTimeLandsAtOnce) {
    PlayerController& p = player();
    a->animationType = ANIM::JUMP;
    a->jumpTime = 1;
    p.entity().setPosition(a->entity().position());
    p.changePlayerAction(*a, *b);
    for (int i = 0; i < 30; ++i) p.playerRun({100, 100, 0});  // the target is not used on a jump leg
    // 30 calls of 1/60 s make 0.5 s, half of the 1 s jump. The midpoint of (0, 0) and (4, 2) is
    // (2, 1), and the full 1.5 rise is added to its y.
    EXPECT_NEAR(p.currentJumpTime, 0.5f, 1e-5f);
    EXPECT_NEAR(p.entity().position().x, 2, 1e-4f);
    EXPECT_NEAR(p.entity().position().y, 1 + 1.5f, 1e-4f) << "1.5 above the line between the nodes";
    // 70 calls in all pass the 1 s the jump lasts, so the surplus must leave the player on the
    // node and not carry the arc on below it.
    for (int i = 0; i < 40; ++i) p.playerRun({});
    EXPECT_EQ(p.entity().position(), b->entity().position());

    // With no jump time there is no fraction of the jump to compute; the first call must already
    // put the player on the end node, for each of the jump types.
    for (ANIM type : {ANIM::JUMP, ANIM::JUMP360, ANIM::JUMPLOOKDOWN}) {
        a->animationType = type;
        a->jumpTime = 0;
        p.entity().setPosition(a->entity().position());
        p.changePlayerAction(*a, *b);
        p.playerRun({});
        EXPECT_EQ(p.entity().position(), b->entity().position()) << static_cast<int>(type);
    }
}

// One playerRun call per row: the player moves toward the target by at most speed × frame time in
// x and y, and its own z is kept whatever the target's z is.
TEST_F(PlayerTest, StraightLegsStopExactlyOnTheTargetAndKeepTheirDepth) {
    PlayerController& p = player();
    struct Case {
        ANIM type;
        Vec3 from, target;
        float speed;
        Vec3 expected;
    };
    // Speed 5 for one 1/60 s frame is about 0.083. The RUN row is only about 0.054 from its
    // target, so it must land; SLIDE and ROLL360 are 10 away and advance by one stride.
    const float stride = 5.0f / 60;
    const Case cases[] = {
        {ANIM::RUN, {0, 0, 0.3f}, {0.05f, 0.02f, 0}, 5, {0.05f, 0.02f, 0.3f}},
        {ANIM::SLIDE, {0, 0, 0}, {10, 0, 0}, 5, {stride, 0, 0}},
        {ANIM::ROLL360, {1, 1, 0}, {1, -9, 0}, 5, {1, 1 - stride, 0}},
        {ANIM::IDLE, {0.1f, 0.7f, 0}, {-3.3f, 2.9f, 0.5f}, 1000, {-3.3f, 2.9f, 0}},
        {ANIM::FALL, {2, 2, 0}, {2, 2, 0}, 5, {2, 2, 0}},
    };
    // At speed 1000 the IDLE row could cover over 16 units but has about 4 to go, so it stops on
    // the target. The FALL row starts on its target, where the direction has zero length and the
    // position must stay valid.
    for (const Case& c : cases) {
        a->animationType = c.type;
        p.playerSpeed = c.speed;
        p.changePlayerAction(*a, *b);
        // Placed after the action change, so that the leg starts from the row's own position
        // whatever the change did to it.
        p.entity().setPosition(c.from);
        p.playerRun(c.target);
        Vec3 at = p.entity().position();
        EXPECT_NEAR(at.x, c.expected.x, 1e-5f) << static_cast<int>(c.type);
        EXPECT_NEAR(at.y, c.expected.y, 1e-5f) << static_cast<int>(c.type);
        EXPECT_EQ(at.z, c.expected.z) << static_cast<int>(c.type);
        if (c.expected.xy() == c.target.xy()) {
            EXPECT_EQ(at.xy(), c.target.xy()) << "exactly, not nearly";
        }
    }
}

// Facing left is a negative x scale on the entity, so everything that hangs from it is mirrored
// too.
TEST_F(PlayerTest, FacingMirrorsTheEntity) {
    PlayerController& p = player();
    EXPECT_TRUE(p.isFacingRight);
    EXPECT_EQ(p.entity().localScale(), engine::Vec2(1, 1));
    p.setPlayerFacingRight(false);
    EXPECT_EQ(p.entity().localScale(), engine::Vec2(-1, 1));
    EXPECT_FALSE(p.isFacingRight);
    Vec3 at = p.entity().position();
    // Only x decides: a target straight at the player counts as right, and a large y offset
    // changes nothing.
    EXPECT_TRUE(p.checkPlayerFacingRight(at));
    EXPECT_TRUE(p.checkPlayerFacingRight(at + Vec3(0.1f, -5, 0)));
    EXPECT_FALSE(p.checkPlayerFacingRight(at + Vec3(-0.01f, 5, 0)));
}

TEST_F(PlayerTest, EachNodeTypePlaysItsAnimationAtItsSpeed) {
    PlayerController& p = player();
    EXPECT_EQ(playing(0), "idle") << "idle from creation";
    struct Case {
        ANIM type;
        const char* animation;
        float speed;
    };
    // Row order matters: FALL asks for no animation of its own, so it must come right after SLIDE
    // and still show slide at speed 1.
    const Case cases[] = {
        {ANIM::JUMP, "jump", 1},
        {ANIM::RUN, "run", 1},
        {ANIM::SLIDE, "slide", 1},
        {ANIM::FALL, "slide", 1},  // unchanged
        {ANIM::IDLE, "idle", 1},
        {ANIM::JUMP360, "jump360", 2},
        {ANIM::ROLL360, "jump360", 2},
        {ANIM::ROLL360BACKWARD, "jump360Backward", 2},
        {ANIM::JUMPLOOKDOWN, "jumpLookdown", 1},
    };
    a->actionTime = 1.5f;
    for (const Case& c : cases) {
        a->animationType = c.type;
        // The odd value 7 shows that each type writes its own speed. FALL is left out because it
        // is expected to keep the 1 that SLIDE set.
        if (c.type != ANIM::FALL) skeleton().timeScale = 7;
        p.changePlayerAction(*a, *b);
        EXPECT_EQ(playing(0), c.animation) << static_cast<int>(c.type);
        EXPECT_FLOAT_EQ(skeleton().timeScale, c.speed) << static_cast<int>(c.type);
    }
    p.animReload();
    EXPECT_EQ(playing(1), "reload");
    EXPECT_EQ(playing(0), "jumpLookdown") << "the reload plays over the body's animation";
}

// Asking for a run that is already playing must keep its time; starting it again would make the
// legs jump back to the first pose.
TEST_F(PlayerTest, ARunIsNotRestarted) {
    PlayerController& p = player();
    p.animRun();
    frames(10);
    float time = skeleton().current(0)->time;
    // Without this the last check could pass with both times at zero.
    ASSERT_GT(time, 0);
    p.animRun();
    EXPECT_FLOAT_EQ(skeleton().current(0)->time, time);
}

// The gun bones are already set before init is called here, so this call dresses the player again
// and must not leave a second ragdoll beside the first.
TEST_F(PlayerTest, InitDressesTheEquippedCharacterWithOneFreshRagdoll) {
    PlayerController& p = player();
    ASSERT_NE(p.gunHand, nullptr);
    ASSERT_NE(p.gunNose, nullptr);
    ASSERT_NE(p.faceIK, nullptr);
    EXPECT_EQ(p.gunNose->name(), "Gun");
    p.init();
    frames(1);
    ASSERT_EQ(p.entity().getAll<engine::Ragdoll2D>().size(), 1u);
    engine::Ragdoll2D& r = *p.ragdoll2D;
    EXPECT_FLOAT_EQ(r.rootMass, 10);
    EXPECT_FLOAT_EQ(r.rotationLimit, 20);
    EXPECT_FLOAT_EQ(r.massFalloffFactor, 0.01f);
    EXPECT_EQ(r.colliderLayer, "Player");
    EXPECT_EQ(r.stopBoneNames, std::vector<std::string>{"Gun"});
    EXPECT_FALSE(r.isActive());

    game::GameConstant::setEquipedCharacter(4);
    // Capturing starts before init, which is where the missing skeleton is logged.
    engine::LogCapture log;
    p.init();
    EXPECT_TRUE(log.contains("no skeleton for equipped character 4"));
    EXPECT_NE(p.gunHand, nullptr) << "dressed as character 0 instead";
}

// The collider is gone and the ragdoll active as soon as playerDead returns, with no frame run in
// between.
TEST_F(PlayerTest, DeathCollapsesTheBodyLosesTheLevelAndStopsMovement) {
    PlayerController& p = player();
    controller()->startGame();
    p.playerDead();
    EXPECT_TRUE(p.IsDead);
    EXPECT_EQ(p.entity().get<engine::BoxCollider>(), nullptr);
    EXPECT_TRUE(p.ragdoll2D->isActive());
    EXPECT_TRUE(controller()->hasOutcome());
    EXPECT_EQ(analytics.events().back().name, "LoseLevel1");
    Vec3 at = p.entity().position();
    // Neither a direct move toward a point 3 units away nor ten frames of the level's own updates
    // may shift the entity.
    p.playerRun(at + Vec3(3, 0, 0));
    frames(10);
    EXPECT_EQ(p.entity().position(), at);
}

}  // namespace
