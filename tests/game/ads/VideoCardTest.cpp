// The skip video on the real game, set up with the video card as the application sets it up: the card covers
// the lose panel (saved as ad_video_card_lose_panel_<w>x<h>.png beside the test binary), a tap on RETRY under
// it does nothing, and the card's close control brings the player back to the lose panel with no skip.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextCache.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "engine/ui/AdVideoCard.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"
#include "game/flow/GameController.h"
#include "game/progress/GameConstant.h"
#include "game/tools/ToolEngine.h"

using game::GameConstant;
using game::GameController;
using Screen = game::GameController::CURRENT_SCENE;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWidth = 1280, kHeight = 720;
// Ten minutes of play: far more than level 1 takes to end.
constexpr int kFrameLimit = 60 * 60 * 10;

class VideoCardOnTheGame : public ::testing::Test {
  protected:
    VideoCardOnTheGame() {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Prefs::use(&store);
        engine::Services::use(&analytics);
        engine::Services::use(&ads);
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        world = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 3, renderer});
        input = &world->addSystem<engine::Input>();
        ui = &world->addSystem<engine::UISystem>();
        world->addSystem<engine::ServicesSystem>();
        world->addSystem<engine::AdVideoCard>();
        // Software drawing is slow: only the saved frame is drawn.
        world->system<engine::RenderSystem>().setDrawOnlyScreenshots(true);
    }
    ~VideoCardOnTheGame() override {
        world->system<engine::RenderSystem>().atlas().releaseTextures();
        if (ui->textCache()) ui->textCache()->clear();
        world.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Services::use(static_cast<engine::Analytics*>(nullptr));
        engine::Prefs::use(nullptr);
        engine::Log::setStderrLevel(engine::LogLevel::Info);
    }

    GameController& controller() const {
        return *world->findWithTag("GameController")->get<GameController>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->step(kFrame);
    }
    void tapAt(engine::Vec2 pixel) {
        input->injectPress(pixel);
        frames(1);
        input->injectRelease(pixel);
        frames(1);
    }
    /// The screen centre of the active button under `root` bound to `operation`.
    engine::Vec2 buttonAt(const engine::Entity& root, std::string_view operation) const {
        for (const auto& item : ui->layout(kWidth, kHeight)) {
            const auto* button = item.entity->get<engine::Button>();
            if (!button || !button->isActiveAndEnabled() || !item.widget) continue;
            bool bound = std::any_of(button->onClick.begin(), button->onClick.end(),
                                     [&](const engine::UIBinding& b) { return b.operation == operation; });
            bool under = false;
            for (const engine::Entity* e = item.entity; e && !under; e = e->parent()) under = e == &root;
            if (!bound || !under) continue;
            float r[4];
            item.widget->localRect(r);
            return item.toScreen.apply({r[0] + r[2] / 2, r[1] + r[3] / 2});
        }
        ADD_FAILURE() << "no button for " << operation << " under " << root.name();
        return {};
    }
    /// Draws the next frame into ad_video_card_<name>_<w>x<h>.png.
    void shot(const std::string& name) {
        auto& render = world->system<engine::RenderSystem>();
        std::string path = std::string(SLOWSHOT_BINARY_DIR) + "/ad_video_card_" + name + "_" +
                           std::to_string(kWidth) + "x" + std::to_string(kHeight) + ".png";
        render.requestScreenshot(path, world->time().frameCount);
        frames(1);
        EXPECT_TRUE(render.screenshotOk()) << path;
    }
    Uint32 pixel(engine::Vec2 at) const {
        return static_cast<Uint32*>(
                   surface->pixels)[static_cast<int>(at.y) * (surface->pitch / 4) + static_cast<int>(at.x)] &
               0xffffff;
    }

    engine::PreferenceStore store;
    engine::Analytics analytics;
    // The game's own videos.
    engine::AdSdk ads{engine::AdSdk::loadSettings(std::string(SLOWSHOT_CONTENT_DIR) + "/ads.json").settings};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<engine::Engine> world;
    engine::Input* input = nullptr;
    engine::UISystem* ui = nullptr;
};

}  // namespace

TEST_F(VideoCardOnTheGame, TheSkipVideoCoversTheLosePanelAndOnlyItsCloseControlLeadsBack) {
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    GameConstant::setCurrentLevel(1);
    ASSERT_TRUE(world->loadSceneNow(std::string(GameController::kMainSceneName)));
    frames(2);
    GameController& gc = controller();
    tapAt(buttonAt(*gc.menuUI, "startGame"));
    for (int i = 0; i < kFrameLimit && gc.currentScene() != Screen::LOSE; ++i) frames(1);
    ASSERT_EQ(gc.currentScene(), Screen::LOSE) << "level 1 without a shot never ended";
    frames(30);  // the panel pops in

    const engine::Vec2 retry = buttonAt(*gc.dialogLoseGame, "restart");
    tapAt(buttonAt(*gc.dialogLoseGame, "skipLevel"));
    ASSERT_TRUE(ads.isShowing());
    frames(60 * 2);
    shot("lose_panel");
    EXPECT_EQ(pixel(retry), 0x1d2244u) << "the card's own colour over the RETRY button";
    const auto& shown = world->system<engine::AdVideoCard>().shownText();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "13"), shown.end()) << "15 s video, 2 s in";

    tapAt(retry);
    frames(30);
    EXPECT_EQ(&controller(), &gc) << "RETRY under the card reloaded the scene";
    EXPECT_TRUE(ads.isShowing());

    engine::GuiRect close = engine::AdVideoCard::closeControl(kWidth, kHeight);
    tapAt({close.x + close.width / 2, close.y + close.height / 2});
    frames(30);
    EXPECT_FALSE(ads.isShowing());
    EXPECT_EQ(&controller(), &gc);
    EXPECT_EQ(gc.currentScene(), Screen::LOSE) << "back on the lose panel";
    EXPECT_EQ(GameConstant::getCurrentLevel(), 1) << "a video closed early skips nothing";
    shot("closed");
    EXPECT_NE(pixel(retry), 0x1d2244u) << "the RETRY button shows again";

    // The old controller goes with its scene; a new one may well get the same address.
    engine::Ref<GameController> before(&gc);
    tapAt(retry);
    frames(2);
    EXPECT_FALSE(before) << "RETRY works once the card is gone";
}
