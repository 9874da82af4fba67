// The camera over the real scene: its shake moves only the view and fades on real time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Services.h"
#include "game/flow/GameController.h"
#include "game/flow/SmoothCamera.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/tools/ToolEngine.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

/// Real-scene runs of the stored level, each in an engine of its own with the same seed.
class Camera : public ::testing::Test {
  protected:
    Camera() {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Prefs::use(&prefs);
        engine::Services::use(&ads);
    }
    ~Camera() override {
        runs.clear();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Prefs::use(nullptr);
        engine::Log::setStderrLevel(engine::LogLevel::Info);
    }

    /// A started run of `level` on the real content.
    engine::Engine& startRun(int level) {
        game::GameConstant::setCurrentLevel(level);
        runs.push_back(game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 5, nullptr}));
        engine::Engine& e = *runs.back();
        EXPECT_TRUE(e.loadSceneNow(std::string(game::GameController::kMainSceneName)));
        e.step(kFrame);
        controllerOf(e).startGame();
        return e;
    }
    static game::GameController& controllerOf(engine::Engine& e) {
        return *e.findWithTag("GameController")->get<game::GameController>();
    }
    static game::SmoothCamera& cameraOf(engine::Engine& e) { return *controllerOf(e).mainCamera; }
    static engine::Vec3 playerAt(engine::Engine& e) {
        return e.findWithTag("Player")->position();
    }

    engine::PreferenceStore prefs;
    engine::AdSdk ads{engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1}};
    std::vector<std::unique_ptr<engine::Engine>> runs;
};

TEST_F(Camera, AShakeJoltsOnlyTheViewWithinItsStrengthAndEndsOnTheFollowPath) {
    engine::Engine& calm = startRun(1);
    engine::Engine& shaken = startRun(1);
    for (int i = 0; i < 30; ++i) {
        calm.step(kFrame);
        shaken.step(kFrame);
    }
    cameraOf(shaken).shake(0.4f, 0.5f);
    float largest = 0;
    for (int i = 0; i < 40; ++i) {
        calm.step(kFrame);
        shaken.step(kFrame);
        engine::Vec3 gap = cameraOf(shaken).entity().position() - cameraOf(calm).entity().position();
        EXPECT_FLOAT_EQ(gap.z, 0);
        EXPECT_LE(gap.xy().length(), 0.4f * 1.42f) << "frame " << i;
        largest = std::max(largest, gap.xy().length());
        ASSERT_EQ(playerAt(shaken), playerAt(calm)) << "the game goes on as without the shake, frame " << i;
    }
    EXPECT_GT(largest, 0.1f) << "the view did move";
    EXPECT_EQ(cameraOf(shaken).shakeOffset(), engine::Vec2{}) << "over after half a second";
    EXPECT_EQ(cameraOf(shaken).entity().position(), cameraOf(calm).entity().position());
}

TEST_F(Camera, AShakeFadesOnRealTimeThroughAFreezeAndAWeakerOneIsAbsorbed) {
    engine::Engine& run = startRun(1);
    run.time().timeScale = 0;
    game::SmoothCamera& camera = cameraOf(run);
    camera.shake(0.3f, 0.2f);
    run.step(kFrame);
    EXPECT_GT(camera.shakeOffset().length(), 0);
    camera.shake(0.01f, 5.0f);
    for (int i = 0; i < 12; ++i) run.step(kFrame);
    EXPECT_EQ(camera.shakeOffset(), engine::Vec2{}) << "0.2 s of real time with the game frozen, not 5 s";
}

TEST_F(Camera, AShakeOfNothingOrOfBadValuesLeavesTheViewAlone) {
    engine::Engine& run = startRun(1);
    game::SmoothCamera& camera = cameraOf(run);
    for (auto [strength, seconds] : std::vector<std::pair<float, float>>{
             {0, 1}, {1, 0}, {-1, 1}, {1, -1}, {std::nanf(""), 1}, {1, INFINITY}}) {
        camera.shake(strength, seconds);
        run.step(kFrame);
        EXPECT_EQ(camera.shakeOffset(), engine::Vec2{}) << strength << " for " << seconds << " s";
    }
}

}  // namespace
