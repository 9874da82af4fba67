// The gallery: every widget, atlas sprite family and a posed character, loaded from content and drawn at
// a desktop and a phone resolution. Its screenshots are written to the build folder for review.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextCache.h"
#include "engine/skeleton/SkeletonSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/SpriteWidget.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiTypes.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

// Drawn by SDL's software renderer into a memory surface: the same pixels on every machine, and no video
// driver to start.
struct Gallery {
    // The pointers start null because the constructor can return early, and the destructor tests
    // each one before using it.
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Engine engine;
    RenderSystem* render = nullptr;
    UISystem* ui = nullptr;
    Entity* root = nullptr;

    Gallery(int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        // Without a renderer nothing further is built, so render, ui and root stay null. A test
        // must check ready() before it touches them.
        if (!renderer) return;
        // The roots, loaders and component types go in before the template is loaded at the end,
        // since that load reads content and builds components from it.
        engine.resources().setRoots({SLOWSHOT_CONTENT_DIR});
        installContentLoading(engine);
        registerRenderTypes();
        registerUiTypes();
        SkeletonSystem::registerTypes();
        SkeletonSystem::install(engine);
        engine.addSystem<Input>();
        render = &engine.addSystem<RenderSystem>(renderer);
        ui = &engine.addSystem<UISystem>();
        render->loadAtlas(std::string(SLOWSHOT_CONTENT_DIR) + "/sprites.json");
        root = engine.instantiate(engine.resources().load<Template>("gallery/Gallery"), {0, 0, 0});
    }
    ~Gallery() {
        // The order matters: textures belong to the renderer, so they go while it still exists,
        // and the surface it draws into is freed last. The engine member is destroyed after this
        // body, so render and ui are still valid here.
        if (render) render->atlas().releaseTextures();
        if (ui && ui->textCache()) ui->textCache()->clear();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    bool ready() const { return renderer != nullptr; }
};

}  // namespace

class GalleryTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(GalleryTest, EveryElementIsOnScreenAndTheFrameIsSaved) {
    auto [w, h] = GetParam();
    // Declared before the gallery so that errors logged while its content loads also fail the
    // check below.
    LogCapture log;
    Gallery g(w, h);
    ASSERT_TRUE(g.ready());
    ASSERT_NE(g.root, nullptr);
    std::string path =
        std::string(SLOWSHOT_BINARY_DIR) + "/gallery_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    // The second argument is a frame number, so the loop has to step far enough to reach frame 3
    // before screenshotOk() is read. Asking for a later frame means raising the loop count too.
    g.render->requestScreenshot(path, 3);
    for (int i = 0; i < 4; ++i) g.engine.step(1.0 / 60.0);
    EXPECT_TRUE(g.render->screenshotOk());
    for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;

    int ow = 0, oh = 0;
    g.render->screenSize(ow, oh);
    int widgets = 0;
    for (const UISystem::Item& item : g.ui->layout(ow, oh)) {
        // An entity in the layout may carry no widget; it has no rectangle to test and doesn't
        // count towards the total.
        if (!item.widget) continue;
        ++widgets;
        float r[4];
        item.widget->localRect(r);
        // localRect gives x, y, width and height, so {-50, -20, 100, 40} yields the corners (-50,
        // -20) and (50, 20). Each corner is tested against all four screen edges, so it doesn't
        // matter if the transform flips an axis.
        for (Vec2 corner : {Vec2{r[0], r[1]}, Vec2{r[0] + r[2], r[1] + r[3]}}) {
            Vec2 p = item.toScreen.apply(corner);
            EXPECT_GE(p.x, 0) << item.entity->name();
            EXPECT_GE(p.y, 0) << item.entity->name();
            EXPECT_LE(p.x, ow) << item.entity->name();
            EXPECT_LE(p.y, oh) << item.entity->name();
        }
    }
    // Keeps the loop above from passing on a layout that is empty or half loaded, where there
    // would be few corners to fail.
    EXPECT_GT(widgets, 60);
    // Text, the atlas and the world share few textures: a whole screen stays within a few dozen calls.
    EXPECT_LT(g.render->lastDrawCalls(), 80);
}

INSTANTIATE_TEST_SUITE_P(Screens, GalleryTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}),
                         [](const auto& p) {
                             // The size becomes the test's name suffix, such as 1280x720.
                             // GoogleTest wants these unique and made of letters, digits and
                             // underscores, so a separator like "-" would not do.
                             return std::to_string(p.param.first) + "x" + std::to_string(p.param.second);
                         });

TEST(GalleryAtlasTest, ShowsEverySpriteOfTheAtlas) {
    LogCapture log;
    Gallery g(1280, 720);
    ASSERT_TRUE(g.ready());
    // The constructor has already placed the main gallery; it is switched off so that it doesn't
    // draw over the atlas sheet.
    g.root->setActive(false);
    Entity* sheet = g.engine.instantiate(g.engine.resources().load<Template>("gallery/Atlas"), {0, 0, 0});
    ASSERT_NE(sheet, nullptr);
    g.render->requestScreenshot(std::string(SLOWSHOT_BINARY_DIR) + "/gallery_atlas_1280x720.png", 2);
    for (int i = 0; i < 3; ++i) g.engine.step(1.0 / 60.0);
    EXPECT_TRUE(g.render->screenshotOk());
    // A set, because a sprite may appear in several widgets and one showing is enough. The check
    // runs from the atlas to the sheet: a new atlas sprite must be added to gallery/Atlas, while a
    // widget naming an unknown sprite isn't caught by this loop.
    std::set<std::string> shown;
    for (SpriteWidget* w : sheet->getAllInChildren<SpriteWidget>()) shown.insert(w->sprite);
    for (const std::string& name : g.render->atlas().names()) {
        if (SpriteAtlas::isBuiltIn(name)) continue;
        EXPECT_TRUE(shown.count(name)) << name << " is missing from gallery/Atlas";
    }
    for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}
