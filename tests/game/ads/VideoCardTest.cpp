// The skip video on the real game, set up with the video card as the application sets it up: the card covers
// the lose panel (saved as ad_video_card_lose_panel_<w>x<h>.png beside the test binary), a tap on RETRY under
// it does nothing, and the card's close control brings the player back to the lose panel with no skip.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/AdVideoCard.h"
#include "game/flow/GameController.h"
#include "game/progress/GameConstant.h"
#include "support/game/SceneFixture.h"

using game::GameConstant;
using game::GameController;
using Screen = game::GameController::CURRENT_SCENE;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

/// A software renderer drawing into a surface of its own, made before the fixture and gone after it.
struct Canvas {
    Canvas()
        : surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr) {}
    ~Canvas() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

// The game's own videos, under the card, drawn by the software renderer.
support::SceneDef drawnWithTheCard(SDL_Renderer* renderer) {
    support::SceneDef def;
    def.seed = 3;
    def.width = kWidth;
    def.height = kHeight;
    def.renderer = renderer;
    def.videoCard = true;
    // Software drawing is slow: only the saved frame is drawn.
    def.setUp = [](engine::Engine& e) { e.system<engine::RenderSystem>().setDrawOnlyScreenshots(true); };
    return def;
}

class VideoCardOnTheGame : public ::testing::Test, protected Canvas, protected support::SceneFixture {
  protected:
    VideoCardOnTheGame() : SceneFixture(drawnWithTheCard(renderer)) {}

    /// Draws the next frame into ad_video_card_<name>_<w>x<h>.png.
    void shot(const std::string& name) {
        auto& render = world().system<engine::RenderSystem>();
        std::string path = std::string(SLOWSHOT_BINARY_DIR) + "/ad_video_card_" + name + "_" +
                           std::to_string(kWidth) + "x" + std::to_string(kHeight) + ".png";
        render.requestScreenshot(path, world().time().frameCount);
        stepFrames(1);
        EXPECT_TRUE(render.screenshotOk()) << path;
    }
    Uint32 pixel(engine::Vec2 at) const {
        return static_cast<Uint32*>(
                   surface->pixels)[static_cast<int>(at.y) * (surface->pitch / 4) + static_cast<int>(at.x)] &
               0xffffff;
    }
};

}  // namespace

TEST_F(VideoCardOnTheGame, TheSkipVideoCoversTheLosePanelAndOnlyItsCloseControlLeadsBack) {
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    GameConstant::setCurrentLevel(1);
    GameController& gc = start();
    tap(*gc.menuUI, "startGame");
    ASSERT_TRUE(stepUntil([&] { return gc.currentScene() == Screen::LOSE; }))
        << "level 1 without a shot never ended";
    stepFrames(30);  // the panel pops in

    const engine::Vec2 retry = centre(button(*gc.dialogLoseGame, "restart"));
    tap(*gc.dialogLoseGame, "skipLevel");
    ASSERT_TRUE(ads().isShowing());
    stepFrames(60 * 2);
    shot("lose_panel");
    EXPECT_EQ(pixel(retry), 0x1d2244u) << "the card's own colour over the RETRY button";
    const auto& shown = world().system<engine::AdVideoCard>().shownText();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "13"), shown.end()) << "15 s video, 2 s in";

    tapAt(retry);
    stepFrames(30);
    EXPECT_EQ(&controller(), &gc) << "RETRY under the card reloaded the scene";
    EXPECT_TRUE(ads().isShowing());

    engine::GuiRect close = engine::AdVideoCard::closeControl(kWidth, kHeight);
    tapAt({close.x + close.width / 2, close.y + close.height / 2});
    stepFrames(30);
    EXPECT_FALSE(ads().isShowing());
    EXPECT_EQ(&controller(), &gc);
    EXPECT_EQ(gc.currentScene(), Screen::LOSE) << "back on the lose panel";
    EXPECT_EQ(GameConstant::getCurrentLevel(), 1) << "a video closed early skips nothing";
    shot("closed");
    EXPECT_NE(pixel(retry), 0x1d2244u) << "the RETRY button shows again";

    // The old controller goes with its scene; a new one may well get the same address.
    engine::Ref<GameController> before(&gc);
    tapAt(retry);
    stepFrames(2);
    EXPECT_FALSE(before) << "RETRY works once the card is gone";
}
