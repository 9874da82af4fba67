// The vibration setting on the real scene: with it on, a kill, a gas box's blast and the player's death
// rumble the platform's haptics (a recording backend stands in for the device); with it off, nothing does. The shots are the
// built-in player's taps, as a player's would be.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Haptics.h"
#include "game/autoplay/AutoplayPlanner.h"
#include "game/autoplay/AutoplayView.h"
#include "game/course/HintTarget.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/progress/Vibration.h"
#include "support/game/SceneFixture.h"

using game::GameConstant;
using game::GameController;
using game::Vibration;

namespace {

// Far longer than level 1 takes to reach its first shooting stretch (about 4 s of play).
constexpr int kFramesToFirstStretch = 60 * 30;

struct Rumble {
    float strength, seconds;
    bool is(Vibration::Pulse p) const { return strength == p.strength && seconds == p.seconds; }
};

class RecordingHaptics final : public engine::HapticsBackend {
  public:
    explicit RecordingHaptics(std::vector<Rumble>& rumbles) : rumbles_(rumbles) {}
    const char* name() const override { return "recording"; }
    void rumble(float strength, float seconds) override { rumbles_.push_back({strength, seconds}); }
    void stop() override {}

  private:
    std::vector<Rumble>& rumbles_;
};

class VibrationTest : public ::testing::Test, protected support::SceneFixture {
  protected:
    VibrationTest() : SceneFixture(withHaptics(rumbles)) {}

    static support::SceneDef withHaptics(std::vector<Rumble>& into) {
        support::SceneDef def;
        def.setUp = [&into](engine::Engine& e) {
            e.addSystem<engine::Haptics>(std::make_unique<RecordingHaptics>(into));
        };
        return def;
    }

    /// From the home menu into the first shooting stretch, then the built-in player's taps until the first
    /// kill; false when no kill comes.
    bool playToTheFirstKill() {
        tap(control(*controller().menuUI, "Start"));
        if (!stepUntil([&] { return player().startAiming; }, kFramesToFirstStretch)) return false;
        game::AutoplayView view;
        game::AutoplayPlanner planner;
        for (int i = 0; i < kFramesToFirstStretch && controller().killedEnemy == 0; ++i) {
            if (planner.decide(view.read(world())).action == game::AutoplayDecision::Action::TAP)
                tapAt({static_cast<float>(width()) / 2, static_cast<float>(height()) / 2});
            else
                stepFrames();
        }
        return controller().killedEnemy > 0;
    }
    /// Plays on without firing until the attempt has its outcome.
    void playToTheOutcome() { stepUntil([&] { return controller().hasOutcome(); }); }

    std::vector<Rumble> rumbles;
};

}  // namespace

TEST_F(VibrationTest, AKillAndTheDeathRumbleWhileVibrationIsOn) {
    ASSERT_TRUE(GameConstant::isVibrateOn()) << "on in a fresh save";
    start();
    ASSERT_TRUE(playToTheFirstKill());
    ASSERT_EQ(rumbles.size(), 1u) << "one kill, one rumble, and nothing before it";
    EXPECT_TRUE(rumbles[0].is(Vibration::kKill));

    rumbles.clear();
    start();
    tap(control(*controller().menuUI, "Start"));
    playToTheOutcome();
    ASSERT_TRUE(player().IsDead) << "a stretch not shot at ends in the player's death";
    ASSERT_FALSE(rumbles.empty());
    EXPECT_TRUE(rumbles.back().is(Vibration::kDeath));
}

TEST_F(VibrationTest, AGasBoxsBlastRumbles) {
    engine::Component* box = nullptr;
    // The first level of each world in turn: one seed draws other segments from each world's list.
    for (int w = 0; w < GameController::kWorldListCount && !box; ++w) {
        GameConstant::setCurrentLevel(w == 0 ? 1 : w * GameController::kLevelsPerWorld);
        start();
        world().forEachComponent([&](engine::Component& c) {
            auto* t = dynamic_cast<game::HintTarget*>(&c);
            if (!box && t && t->hintKind() == game::HintTarget::Kind::GAS_BOX) box = &c;
        });
    }
    ASSERT_NE(box, nullptr) << "no gas box in any world's first level";
    rumbles.clear();
    ASSERT_TRUE(box->callOperation("blow"));  // as a bullet into it does
    stepFrames(30);
    // The blast first; the kills in it (and any box it sets off) follow.
    ASSERT_FALSE(rumbles.empty());
    EXPECT_TRUE(rumbles[0].is(Vibration::kExplosion));
}

TEST_F(VibrationTest, NothingRumblesWhileVibrationIsOff) {
    GameConstant::setVibrate(false);
    start();
    ASSERT_TRUE(playToTheFirstKill());
    playToTheOutcome();
    EXPECT_TRUE(rumbles.empty());
}
