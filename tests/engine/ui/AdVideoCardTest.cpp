// The rewarded video as the player sees it: a card over everything with the seconds left, that takes every
// press while it shows, and whose close control alone does something (closes the video, no reward).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextCache.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "engine/ui/AdVideoCard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Gui.h"
#include "engine/ui/SpriteWidget.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Counts the presses the game would see (a tap that no control took).
struct GameTaps : Component {
    int seen = 0;
    void update() override {
        if (engine().findSystem<Input>()->pressBegan()) ++seen;
    }
};

// A line of text from the GUI pass, the topmost thing the UI draws.
struct GuiText : Component {
    void onGui(Gui& gui) override {
        GuiStyle style;
        style.fontSize = 40;
        gui.label({0, 0, static_cast<float>(gui.screenWidth()), 60}, "GUI TEXT", style);
    }
};

// A screen in memory with the engine's input, render, UI and services systems and the card; under the
// card a button over the left half, a GUI line and a component that counts the game's taps.
struct CardScreen {
    AdSdk ads{AdSettings{"0123abcd", 1.0f, 15.0f, 1}};
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    Engine engine;
    Input& input = engine.addSystem<Input>();
    RenderSystem* render;
    UISystem* ui;
    AdVideoCard* card;
    GameTaps* game;
    int clicks = 0;
    int width, height;
    std::vector<std::string> events;

    CardScreen(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)),
          width(w),
          height(h) {
        Services::use(&ads);
        render = &engine.addSystem<RenderSystem>(renderer);
        ui = &engine.addSystem<UISystem>();
        engine.addSystem<ServicesSystem>();
        card = &engine.addSystem<AdVideoCard>();
        render->loadAtlas(std::string(SLOWSHOT_CONTENT_DIR) + "/sprites.json");
        input.setWindowMetrics(w, h, w, h);
        engine.createEntity("Camera")->add<Camera>()->backgroundColor = Color::rgb(0x000000);
        Entity* canvas = engine.createEntity("Canvas");
        canvas->add<UICanvas>();
        // The left half of the screen is a button; a press on the right half is the game's.
        Entity* under = engine.createEntity("Under", canvas);
        under->setLocalPosition({-1000, 0, 0});
        under->add<SpriteWidget>()->size = {2000, 4000};
        under->add<Button>()->addClickListener([this] { ++clicks; });
        engine.createEntity("Gui")->add<GuiText>();
        game = engine.createEntity("Game")->add<GameTaps>();
        ads.init("0123abcd");
        ads.subscribeRewarded([this](const AdPlacement&) { events.push_back("rewarded"); });
        ads.subscribeClosed([this] { events.push_back("closed"); });
        frame();
    }
    ~CardScreen() {
        render->atlas().releaseTextures();
        if (ui->textCache()) ui->textCache()->clear();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        Services::use(static_cast<AdSdk*>(nullptr));
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
    void tap(Vec2 pixel) {
        input.injectPress(pixel);
        frame();
        input.injectRelease(pixel);
        frame();
    }
    Vec2 closeCentre() const {
        GuiRect r = AdVideoCard::closeControl(width, height);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    Uint32 pixel(Vec2 at) const {
        return static_cast<Uint32*>(
                   surface->pixels)[static_cast<int>(at.y) * (surface->pitch / 4) + static_cast<int>(at.x)] &
               0xffffff;
    }
};

bool shows(const AdVideoCard& card, const std::string& text) {
    const auto& shown = card.shownText();
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

bool inside(const GuiRect& r, Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace

TEST(AdVideoCardTest, WhileItShowsEveryPressIsTheCardsAndOnlyTheCloseControlActs) {
    CardScreen s(1280, 720);
    s.tap({320, 360});
    s.tap({960, 360});
    ASSERT_EQ(s.clicks, 1) << "the button under the card works before the video";
    ASSERT_EQ(s.game->seen, 1) << "the game sees a tap beside the button before the video";

    // A press held on the button when the video comes up is let go without a click.
    s.input.injectPress({200, 600});
    s.frame();
    s.ads.showRewardedVideo();
    s.frame();
    s.input.injectRelease({200, 600});
    s.frame();
    EXPECT_TRUE(shows(*s.card, "Rewarded video"));
    EXPECT_TRUE(shows(*s.card, "15"));

    // Taps all over the screen, on the button and beside it: neither the UI nor the game sees one.
    const GuiRect close = AdVideoCard::closeControl(s.width, s.height);
    for (float x : {10.0f, 320.0f, 640.0f, 960.0f, 1270.0f})
        for (float y : {10.0f, 180.0f, 360.0f, 540.0f, 710.0f})
            if (!inside(close, {x, y})) s.tap({x, y});
    // A press that begins on the close control and ends beside it, and the other way round: nothing.
    s.input.injectPress(s.closeCentre());
    s.frame();
    s.input.injectRelease({640, 360});
    s.frame();
    s.input.injectPress({640, 360});
    s.frame();
    s.input.injectRelease(s.closeCentre());
    s.frame();
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.game->seen, 1);
    ASSERT_TRUE(s.ads.isShowing());
    EXPECT_TRUE(s.events.empty());

    s.tap(s.closeCentre());
    EXPECT_FALSE(s.ads.isShowing());
    EXPECT_EQ(s.events, (std::vector<std::string>{"closed"})) << "closed early: no reward";
    EXPECT_TRUE(s.card->shownText().empty());
    s.tap({320, 360});
    s.tap({960, 360});
    EXPECT_EQ(s.clicks, 2) << "presses reach the UI again";
    EXPECT_EQ(s.game->seen, 2) << "presses reach the game again";
}

TEST(AdVideoCardTest, TheCountdownShowsWholeSecondsLeftUntilTheVideoEnds) {
    const std::pair<float, int> cases[] = {{15.0f, 15}, {14.01f, 15}, {14.0f, 14}, {0.2f, 1}, {0.0f, 0}};
    for (auto [left, shown] : cases) EXPECT_EQ(AdVideoCard::secondsShown(left), shown) << left;

    CardScreen s(1280, 720);
    s.ads.showRewardedVideo();
    s.frame();
    // Real time passes as the services system counts it; a drawn frame costs much in software.
    s.ads.advance(5.5f);
    s.frame();
    EXPECT_TRUE(shows(*s.card, "10"));
    EXPECT_TRUE(shows(*s.card, "seconds left"));
    s.ads.advance(9.0f);
    s.frame();
    EXPECT_TRUE(shows(*s.card, "1"));
    EXPECT_TRUE(shows(*s.card, "second left"));
    s.frame(30);
    EXPECT_FALSE(s.ads.isShowing());
    EXPECT_EQ(s.events, (std::vector<std::string>{"rewarded", "closed"}));
    EXPECT_TRUE(s.card->shownText().empty());
    EXPECT_FALSE(s.input.isCaptured());
    s.tap({960, 360});
    EXPECT_EQ(s.game->seen, 1);
}

// The card at three aspects, saved beside the test binary (ad_video_card_<w>x<h>.png) through the engine's
// screenshot path: the whole screen is the video's, the GUI line under it included, and the close control
// sits in the top-right corner.
TEST(AdVideoCardTest, TheCardCoversTheWholeScreenAtEveryAspect) {
    const std::pair<int, int> screens[] = {{1280, 720}, {2400, 1080}, {1024, 768}};
    for (auto [w, h] : screens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        CardScreen s(w, h);
        s.ads.showRewardedVideo();
        s.frame();
        s.ads.advance(3.2f);
        std::string path = std::string(SLOWSHOT_BINARY_DIR) + "/ad_video_card_" + std::to_string(w) + "x" +
                           std::to_string(h) + ".png";
        s.render->requestScreenshot(path, s.engine.time().frameCount);
        s.frame();
        ASSERT_TRUE(s.render->screenshotDone() && s.render->screenshotOk()) << path;

        const Uint32 backdrop = 0x0e1124;
        float fw = static_cast<float>(w), fh = static_cast<float>(h);
        for (Vec2 p :
             {Vec2{2, 2}, Vec2{2, fh - 3}, Vec2{fw - 3, fh - 3}, Vec2{fw / 2, 30}, Vec2{fw * 0.1f, fh / 2}})
            EXPECT_EQ(s.pixel(p), backdrop) << "at " << p.x << ", " << p.y;
        GuiRect close = AdVideoCard::closeControl(w, h);
        EXPECT_GT(close.x + close.width, fw * 0.9f);
        EXPECT_LT(close.y, fh * 0.1f);
        // Below the cross's centre, inside the round button: the close control's red.
        Uint32 red = s.pixel({close.x + close.width / 2, close.y + close.height * 0.8f});
        EXPECT_GT((red >> 16) & 0xff, 0xc0u);
        EXPECT_LT((red >> 8) & 0xff, 0x70u);
    }
}
