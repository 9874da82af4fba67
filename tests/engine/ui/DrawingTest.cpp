// What the UI puts on screen: labels stay inside their rectangles, GUI labels land on screen pixels, and a
// held button gives feedback.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Label.h"
#include "engine/ui/SpriteWidget.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// A black screen in memory drawn by the software renderer, with the UI on it.
struct Screen {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    Engine engine;
    Input& input = engine.addSystem<Input>();
    RenderSystem* render;
    UISystem* ui;
    Entity* canvas;

    Screen(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {
        render = &engine.addSystem<RenderSystem>(renderer);
        ui = &engine.addSystem<UISystem>();
        render->loadAtlas(std::string(SLOWSHOT_CONTENT_DIR) + "/sprites.json");
        canvas = engine.createEntity("Canvas");
        canvas->add<UICanvas>();
        engine.createEntity("Camera")->add<Camera>()->backgroundColor = Color::rgb(0x000000);
    }
    ~Screen() {
        render->atlas().releaseTextures();
        if (ui->textCache()) ui->textCache()->clear();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void frame() { engine.step(1.0 / 60.0); }
    bool lit(int x, int y) const {
        Uint32 p = static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
        return ((p >> 16) & 0xff) > 100;
    }
    // Bounding box of the lit pixels: x0, y0, x1, y1 (x1 < x0 when nothing is lit).
    void litBounds(int out[4]) const {
        out[0] = surface->w, out[1] = surface->h, out[2] = -1, out[3] = -1;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                if (lit(x, y)) {
                    out[0] = std::min(out[0], x), out[1] = std::min(out[1], y);
                    out[2] = std::max(out[2], x), out[3] = std::max(out[3], y);
                }
    }
};

// Draws one line of debug text the way a developer overlay does.
struct OverlayText : Component {
    std::string text = "Debug overlay";
    void onGui(Gui& gui) override {
        int h = gui.screenHeight() / 50;
        GuiStyle style;
        style.fontSize = h;
        gui.label({0, 150, static_cast<float>(gui.screenWidth()), static_cast<float>(h)}, text, style);
    }
};

}  // namespace

TEST(UiDrawingTest, LabelsShrinkToFitTheirRectangleAndFollowTheirAlignment) {
    struct Case {
        Alignment alignment;
        int expectLeft;  // -1: centred
    };
    const Case cases[] = {{Alignment::MIDDLE_LEFT, 540}, {Alignment::MIDDLE_CENTER, -1}};
    for (const Case& c : cases) {
        Screen s(1280, 720);
        auto* label = s.engine.createEntity("Label", s.canvas)->add<Label>();
        label->size = {200, 40};
        label->fontSize = 32;
        label->alignment = c.alignment;
        label->text = c.expectLeft < 0 ? "Hi" : "A caption far too long for its box";
        s.frame();
        int b[4];
        s.litBounds(b);
        ASSERT_LE(b[0], b[2]) << "nothing drawn";
        EXPECT_GE(b[0], 540 - 1);
        EXPECT_LE(b[2], 740 + 1);
        EXPECT_GE(b[1], 340 - 1);
        EXPECT_LE(b[3], 380 + 1);
        if (c.expectLeft >= 0) {
            EXPECT_LE(b[0], c.expectLeft + 4);
            EXPECT_GE(b[2], 730);  // shrunk to the full width, not cut
        } else {
            EXPECT_NEAR((b[0] + b[2]) / 2.0, 640, 3);
        }
    }
}

TEST(UiDrawingTest, GuiLabelsAreDrawnInScreenPixels) {
    Screen s(1920, 1080);
    s.engine.createEntity("Overlay")->add<OverlayText>();
    s.frame();
    int b[4];
    s.litBounds(b);
    // 1080 / 50 = 21 pixels: the text starts at the band's top and stays about one line high.
    EXPECT_GE(b[1], 150);
    EXPECT_LE(b[1], 156);
    EXPECT_LE(b[3], 150 + 21 + 6);
    EXPECT_LE(b[0], 4);
}

TEST(UiDrawingTest, AHeldButtonShrinksAndComesBack) {
    Screen s(1280, 720);
    Entity* b = s.engine.createEntity("Button", s.canvas);
    b->add<SpriteWidget>()->size = {200, 100};
    b->add<Button>();
    auto scaleOf = [&] {
        for (const auto& item : s.ui->layout(1280, 720))
            if (item.entity == b) return item.toScreen.a;
        return 0.0f;
    };
    EXPECT_FLOAT_EQ(scaleOf(), 1);
    s.input.injectPress({640, 360});
    s.frame();
    EXPECT_FLOAT_EQ(scaleOf(), b->get<Button>()->pressedScale);
    // Sliding off the button while holding: no feedback, and no click on release.
    int clicks = 0;
    b->get<Button>()->addClickListener([&] { ++clicks; });
    s.input.injectPress({10, 10});
    s.frame();
    EXPECT_FLOAT_EQ(scaleOf(), 1);
    s.input.injectRelease({10, 10});
    s.frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(s.ui->pressedControl(), nullptr);
}
