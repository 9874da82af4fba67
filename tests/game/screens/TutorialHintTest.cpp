// The first-minute hints on the real scene, through the player's own taps: "TAP TO SHOOT" at the first
// shooting stretch of a fresh save's level 1, gone with the first shot and never shown again on that save
// (a second level, a restart); the switch's hint once the tap is learnt; no hint in the way of a shot.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/render/CameraView.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/SpriteWidget.h"
#include "game/course/HintTarget.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/screens/TutorialHint.h"
#include "support/game/SceneFixture.h"

using game::GameConstant;
using game::GameController;
using Showing = game::TutorialHint::Showing;

namespace {

// Far longer than level 1 takes to reach its first shooting stretch (about 4 s of play).
constexpr int kFramesToFirstStretch = 60 * 30;

support::SceneDef firstSegmentWithASwitch() {
    support::SceneDef def;
    def.seed = 3;  // level 1's first stretch is the one under a metal ball, with its switch
    return def;
}

class TutorialHintTest : public ::testing::Test, protected support::SceneFixture {
  protected:
    TutorialHintTest() : SceneFixture(firstSegmentWithASwitch()) {}
    /// The hint of the scene running now.
    game::TutorialHint& hint() const { return *controller().tutorialHint; }
    /// From the home menu, START and on to the first shooting stretch.
    void toFirstStretch() {
        tap(control(*controller().menuUI, "Start"));
        ASSERT_TRUE(stepUntil([&] { return player().startAiming; }, kFramesToFirstStretch));
    }
    /// A tap in the middle of the screen, where the player's thumb fires.
    void tapToShoot() { tapAt({static_cast<float>(width()) / 2, static_cast<float>(height()) / 2}); }
    /// Plays on without firing until the stretch is over or the attempt has its outcome.
    void waitOutTheStretch() {
        stepUntil([&] { return !player().startAiming || controller().hasOutcome(); });
    }

    /// Screen pixels of a world point, as the camera shows it now.
    engine::Vec2 onScreen(engine::Vec3 world) const {
        engine::CameraView view = this->world().system<engine::RenderSystem>().cameraView();
        view.screenWidth = width();
        view.screenHeight = height();
        return view.toScreen(world.xy());
    }
    /// Fails the test when one of the hint's parts on screen covers `world` or the body of an enemy.
    void expectClearOfTargets(const std::string& what) const {
        std::vector<engine::Vec2> points;
        for (engine::Entity* e : this->world().findAllWithTag("Enemy"))
            for (float up : {0.3f, 1.0f, 1.6f}) points.push_back(onScreen(e->position() + engine::Vec3{0, up, 0}));
        this->world().forEachComponent([&](engine::Component& c) {
            if (auto* t = dynamic_cast<game::HintTarget*>(&c)) points.push_back(onScreen(t->hintPosition()));
        });
        ASSERT_FALSE(points.empty());
        for (engine::SpriteWidget* part : {hint().plate.get(), hint().hand.get()}) {
            std::array<float, 4> r = screenRect(part->entity());
            for (engine::Vec2 p : points)
                EXPECT_FALSE(p.x > r[0] && p.x < r[2] && p.y > r[1] && p.y < r[3])
                    << what << ": " << part->entity().name() << " covers a target at " << p.x << ", " << p.y;
        }
    }
};

}  // namespace

TEST_F(TutorialHintTest, TapToShootShowsOnceAndGoesWithTheFirstShot) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        prefs().setInt(GameConstant::KEY_HINT_SHOOT, 0);  // a fresh save's hint, for each screen
        start(w, h);
        EXPECT_EQ(hint().showing(), Showing::NONE) << "nothing on the home menu";
        toFirstStretch();
        ASSERT_EQ(hint().showing(), Showing::SHOOT);
        EXPECT_EQ(hint().caption->text, "TAP TO SHOOT");
        EXPECT_TRUE(hint().hand->entity().activeInHierarchy());
        stepFrames(30);  // the camera settles on the stretch
        expectClearOfTargets("tap hint");
        EXPECT_FALSE(GameConstant::isHintSeen(GameConstant::KEY_HINT_SHOOT)) << "not before it is answered";

        tapToShoot();
        EXPECT_EQ(controller().bulletLeft, controller().totalBullet - 1) << "the tap fires: the hint takes none";
        EXPECT_NE(hint().showing(), Showing::SHOOT);
        EXPECT_FALSE(hint().plate->entity().activeInHierarchy() && hint().caption->text == "TAP TO SHOOT");
        EXPECT_TRUE(GameConstant::isHintSeen(GameConstant::KEY_HINT_SHOOT));
    }
}

TEST_F(TutorialHintTest, ASaveThatHasFiredIsNeverToldAgain) {
    start();
    toFirstStretch();
    tapToShoot();
    ASSERT_TRUE(GameConstant::isHintSeen(GameConstant::KEY_HINT_SHOOT));

    // A restart on the same save, read back from its file as the next start of the game reads it.
    reopenPrefs();
    GameConstant::setCurrentLevel(1);
    start();
    toFirstStretch();
    EXPECT_NE(hint().showing(), Showing::SHOOT);
    // The second level.
    GameConstant::setCurrentLevel(2);
    start();
    toFirstStretch();
    EXPECT_NE(hint().showing(), Showing::SHOOT);
}

TEST_F(TutorialHintTest, OnlyTheFirstLevelTeachesTheTapAndAnUnansweredHintComesBack) {
    GameConstant::setCurrentLevel(2);
    start();
    toFirstStretch();
    EXPECT_NE(hint().showing(), Showing::SHOOT) << "level 2 of a fresh save";

    GameConstant::setCurrentLevel(1);
    start();
    toFirstStretch();
    ASSERT_EQ(hint().showing(), Showing::SHOOT);
    waitOutTheStretch();
    EXPECT_NE(hint().showing(), Showing::SHOOT) << "the stretch is over";
    EXPECT_FALSE(GameConstant::isHintSeen(GameConstant::KEY_HINT_SHOOT)) << "the player never fired";
    start();
    toFirstStretch();
    EXPECT_EQ(hint().showing(), Showing::SHOOT) << "the next attempt teaches it again";
}

// Level 1's first stretch holds a switch: once the tap is learnt, the hand points at it until it is set off,
// and a save that has been shown it is not shown it again.
TEST_F(TutorialHintTest, TheFirstSwitchIsPointedAtUntilItIsSetOff) {
    start();
    toFirstStretch();
    tapToShoot();
    ASSERT_TRUE(stepUntil([&] { return hint().showing() == Showing::SWITCH; }, 60))
        << "level 1's first stretch has a switch on screen";
    EXPECT_EQ(hint().caption->text, "SHOOT THE SWITCH");
    stepFrames(20);
    expectClearOfTargets("switch hint");
    // The hand points down at the lever from above it.
    engine::Component* lever = nullptr;
    world().forEachComponent([&](engine::Component& c) {
        if (auto* t = dynamic_cast<game::HintTarget*>(&c); t && t->hintKind() == game::HintTarget::Kind::SWITCH)
            lever = &c;
    });
    ASSERT_NE(lever, nullptr);
    engine::Vec2 leverAt = onScreen(dynamic_cast<game::HintTarget*>(lever)->hintPosition());
    std::array<float, 4> hand = screenRect(hint().hand->entity());
    EXPECT_LT(hand[3], leverAt.y);
    EXPECT_LT(std::abs((hand[0] + hand[2]) / 2 - leverAt.x), static_cast<float>(width()) * 0.05f);

    ASSERT_TRUE(lever->callOperation("triggerTheSwitch"));  // as a bullet through the lever does
    stepFrames();
    EXPECT_EQ(hint().showing(), Showing::NONE);
    EXPECT_TRUE(GameConstant::isHintSeen(GameConstant::KEY_HINT_SWITCH));

    start();
    toFirstStretch();
    stepFrames(60);
    EXPECT_EQ(hint().showing(), Showing::NONE) << "both hints of this stretch are learnt";
}
