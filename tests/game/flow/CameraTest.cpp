// The camera over the real scene: the framing of shooting stretches (what is shot at is on screen at every
// window shape, the boss with the ground under him, no jump when a stretch begins or ends), a game that
// plays the same whatever the window's shape, and the shake, which moves only the view and fades on real
// time.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Services.h"
#include "game/autoplay/AutoplayPlanner.h"
#include "game/autoplay/AutoplayView.h"
#include "game/enemies/Boss.h"
#include "game/flow/GameController.h"
#include "game/flow/SmoothCamera.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/tools/ToolEngine.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

game::GameController& controllerOf(engine::Engine& e) {
    return *e.findWithTag("GameController")->get<game::GameController>();
}
game::SmoothCamera& cameraOf(engine::Engine& e) { return *controllerOf(e).mainCamera; }
engine::Vec3 playerAt(engine::Engine& e) { return e.findWithTag("Player")->position(); }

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
        runs.push_back(
            game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 5, nullptr}));
        engine::Engine& e = *runs.back();
        EXPECT_TRUE(e.loadSceneNow(std::string(game::GameController::kMainSceneName)));
        e.step(kFrame);
        controllerOf(e).startGame();
        return e;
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

// ---------------------------------------------------------------- framing

using Box = game::SmoothCamera::Box;

/// The view as the window shows it, without the shake.
Box viewOf(engine::Engine& e) {
    engine::CameraView v = e.system<engine::RenderSystem>().cameraView();
    engine::Vec2 centre = v.position - cameraOf(e).shakeOffset();
    engine::Vec2 half{v.width() / 2, v.height / 2};
    return {centre - half, centre + half};
}
constexpr float kSlack = 0.02f;
bool inside(const Box& b, const Box& view) {
    return b.lo.x >= view.lo.x - kSlack && b.hi.x <= view.hi.x + kSlack && b.lo.y >= view.lo.y - kSlack &&
           b.hi.y <= view.hi.y + kSlack;
}
Box boundsOf(const engine::Entity& e) {
    Box box{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    auto add = [&box](const engine::Entity& part) {
        for (const engine::Collider* c : part.getAll<engine::Collider>()) {
            if (!c->isActiveAndEnabled()) continue;
            auto [lo, hi] = c->bounds();
            box = {{std::min(box.lo.x, lo.x), std::min(box.lo.y, lo.y)},
                   {std::max(box.hi.x, hi.x), std::max(box.hi.y, hi.y)}};
        }
    };
    add(e);
    for (const engine::Entity* child : e.children()) add(*child);
    return box;
}
std::string describe(const Box& b) {
    return "(" + std::to_string(b.lo.x) + ", " + std::to_string(b.lo.y) + ")..(" + std::to_string(b.hi.x) +
           ", " + std::to_string(b.hi.y) + ")";
}

struct Shape {
    int width, height;
};

/// A run of the stored level on the real content in a window of some shape, drawn into memory (only the
/// frames it saves: none here), with the built-in player's eyes and judgement.
class Window {
  public:
    Window(Shape shape, int level) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, shape.width, shape.height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_) return;
        game::GameConstant::setCurrentLevel(level);
        world_ = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR},
                                       static_cast<uint64_t>(level),
                                       renderer_});
        world_->system<engine::RenderSystem>().setDrawOnlyScreenshots(true);
        input_ = &world_->addSystem<engine::Input>();
        if (!world_->loadSceneNow(std::string(game::GameController::kMainSceneName))) return;
        world_->step(kFrame);
        controllerOf(*world_).startGame();
        ready_ = true;
    }
    ~Window() {
        if (world_) world_->system<engine::RenderSystem>().atlas().releaseTextures();
        world_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool ready() const { return ready_; }
    engine::Engine& engine() { return *world_; }
    /// What the built-in player sees and would do this frame.
    const game::AutoplayScreen& look() { return view_.read(*world_); }
    game::AutoplayDecision decide(const game::AutoplayScreen& screen) { return planner_.decide(screen); }
    engine::Entity* target(game::AutoplayTargetId id) const { return view_.target(id); }
    /// One frame, with a tap in it when `decision` says so.
    void act(const game::AutoplayDecision& decision) {
        bool tap = decision.action == game::AutoplayDecision::Action::TAP;
        if (tap) input_->injectPress({640, 420});
        world_->step(kFrame);
        if (tap) input_->injectRelease({640, 420});
    }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::Engine> world_;
    engine::Input* input_ = nullptr;
    game::AutoplayView view_;
    game::AutoplayPlanner planner_;
    bool ready_ = false;
};

/// Longest a level is played, frames.
constexpr int kMostFrames = 60 * 180;

/// A level played through in a window of some shape, the view checked every frame.
class Framing : public Camera, public ::testing::WithParamInterface<std::tuple<int, Shape>> {};

TEST_P(Framing, WhatIsShotAtIsOnScreenAndTheViewNeverJumps) {
    int level = std::get<0>(GetParam());
    Window window(std::get<1>(GetParam()), level);
    ASSERT_TRUE(window.ready()) << SDL_GetError();
    engine::Engine& e = window.engine();
    game::GameController& gc = controllerOf(e);
    game::SmoothCamera& camera = cameraOf(e);
    game::PlayerController& player = *gc.playerController;
    bool boss = game::GameController::isBossLevel(level);
    int taps = 0, framedFrames = 0, bossFrames = 0;
    float mostMoved = 0, mostZoomed = 0;
    Box before = viewOf(e);
    engine::Vec2 lastCentre = (before.lo + before.hi) * 0.5f;
    float lastHeight = before.hi.y - before.lo.y;
    for (int frame = 0; frame < kMostFrames && !gc.hasOutcome(); ++frame) {
        Box shown = viewOf(e);
        float height = shown.hi.y - shown.lo.y;
        engine::Vec2 centre = (shown.lo + shown.hi) * 0.5f;
        mostMoved = std::max(mostMoved, engine::distance(centre, lastCentre));
        mostZoomed = std::max(mostZoomed, std::abs(height - lastHeight));
        lastCentre = centre;
        lastHeight = height;

        bool settled = camera.framing() && camera.framingWeight() >= 1 && player.startAiming;
        if (settled) {
            ++framedFrames;
            for (const Box& target : camera.framedTargets())
                ASSERT_TRUE(inside(target, shown))
                    << "frame " << frame << ": target " << describe(target) << " outside " << describe(shown);
        }
        if (boss && camera.framingWeight() >= 1) {
            e.forEachComponent([&](engine::Component& c) {
                auto* b = dynamic_cast<game::Boss*>(&c);
                if (!b || b->IsDead) return;
                ++bossFrames;
                Box body = boundsOf(b->entity());
                body.lo.y -= 0.5f;  // the ground he stands on
                EXPECT_TRUE(inside(body, shown))
                    << "frame " << frame << ": the boss " << describe(body) << " outside " << describe(shown);
            });
        }

        const game::AutoplayScreen& screen = window.look();
        game::AutoplayDecision d = window.decide(screen);
        if (d.action == game::AutoplayDecision::Action::TAP) {
            ++taps;
            if (engine::Entity* target = window.target(d.target)) {
                EXPECT_TRUE(inside(boundsOf(*target), shown))
                    << "frame " << frame << ": shot at " << target->name() << " "
                    << describe(boundsOf(*target)) << " outside " << describe(shown);
            }
            // The sight's bounces on the way: every corner of the drawn line but its free end.
            for (size_t i = 1; i + 1 < screen.sight.size(); ++i)
                EXPECT_TRUE(inside({screen.sight[i], screen.sight[i]}, shown))
                    << "frame " << frame << ": a bounce of the sight off screen";
        }
        window.act(d);
    }
    ASSERT_TRUE(gc.hasOutcome());
    EXPECT_TRUE(gc.dialogWinGame->activeSelf()) << "the built-in player wins, as it does without a camera";
    EXPECT_GT(taps, 0);
    EXPECT_GT(framedFrames, 0);
    if (boss) {
        EXPECT_GT(bossFrames, 0);
    }
    // The follow at running speed moves the view about 0.08 a frame; easing into a stretch may add a few
    // times that, never a cut.
    EXPECT_LT(mostMoved, 0.3f);
    EXPECT_LT(mostZoomed, 0.1f);
}

std::string framingName(const ::testing::TestParamInfo<std::tuple<int, Shape>>& param) {
    auto [w, h] = std::get<1>(param.param);
    return "level" + std::to_string(std::get<0>(param.param)) + "_" + std::to_string(w) + "x" +
           std::to_string(h);
}

INSTANTIATE_TEST_SUITE_P(LevelsAndWindows, Framing,
                         ::testing::Combine(::testing::Values(1, 2, 5, 11, 30, 44, 77, 120, 200),
                                            ::testing::Values(Shape{1280, 720}, Shape{1024, 768},
                                                              Shape{2400, 1080})),
                         framingName);

/// What an attempt came to, frame by frame: the player's path and the frame and kind of each tap.
struct Attempt {
    std::vector<engine::Vec3> path;
    std::vector<int> taps;
    int kills = 0;
    bool won = false;
};

Attempt playThrough(Shape shape, int level) {
    Attempt a;
    Window window(shape, level);
    if (!window.ready()) return a;
    game::GameController& gc = controllerOf(window.engine());
    for (int frame = 0; frame < kMostFrames && !gc.hasOutcome(); ++frame) {
        game::AutoplayDecision d = window.decide(window.look());
        if (d.action == game::AutoplayDecision::Action::TAP) a.taps.push_back(frame);
        window.act(d);
        a.path.push_back(playerAt(window.engine()));
    }
    a.kills = gc.killedEnemy;
    a.won = gc.hasOutcome() && gc.dialogWinGame->activeSelf();
    return a;
}

// The camera moves and zooms differently at every window shape; nothing the game does may follow it.
TEST_F(Camera, TheGamePlaysTheSameAtEveryWindowShape) {
    for (int level : {5, 11}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Attempt wide = playThrough({1280, 720}, level);
        ASSERT_TRUE(wide.won);
        for (Shape shape : {Shape{1024, 768}, Shape{2400, 1080}}) {
            Attempt other = playThrough(shape, level);
            EXPECT_EQ(other.taps, wide.taps) << shape.width << "x" << shape.height;
            EXPECT_EQ(other.kills, wide.kills);
            EXPECT_TRUE(other.path == wide.path)
                << "the player's path differs at " << shape.width << "x" << shape.height;
        }
    }
}

}  // namespace
