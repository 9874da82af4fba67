// The world's drawables through the render system: placement by the camera, draw order, the polyline's
// enabled flag, skeletons and backdrops.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/ParallaxBackground.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkeletonRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonSystem.h"

using namespace engine;

namespace {

const char* kRecipes = R"({"sprites": {
    "red": {"size": [100, 100], "layers": [{"shape": "rect", "rect": [0, 0, 100, 100], "fill": "#ff0000"}]},
    "blue": {"size": [100, 100], "layers": [{"shape": "rect", "rect": [0, 0, 100, 100], "fill": "#0000ff"}]},
    "half": {"size": [100, 100], "layers": [{"shape": "rect", "rect": [0, 0, 100, 100], "fill": "#0000ff"},
                                            {"shape": "rect", "rect": [0, 0, 50, 100], "fill": "#ff0000"}]}}})";

// A 320×180 screen in memory (18 pixels per world unit) with a black camera at the origin.
struct World {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    Engine engine;
    RenderSystem& render = engine.addSystem<RenderSystem>(renderer);
    Camera* camera = nullptr;

    World() {
        render.atlas().loadText(kRecipes, "inline");
        render.atlas().upload(renderer);
        camera = engine.createEntity("Camera")->add<Camera>();
        camera->backgroundColor = Color::rgb(0x000000);
    }
    ~World() {
        render.atlas().releaseTextures();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SpriteRenderer* sprite(const char* name, Vec2 pos, int order = 0) {
        Entity* e = engine.createEntity(name);
        e->setLocalPosition({pos.x, pos.y, 0});
        auto* s = e->add<SpriteRenderer>();
        s->sprite = name;
        s->sortingOrder = order;
        return s;
    }
    void frame() { engine.step(1.0 / 60.0); }
    SDL_Color at(int x, int y) const {
        Uint32 p = static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
    }
};

}  // namespace

TEST(WorldDrawingTest, SpritesSitWhereTheCameraSeesThemAtTheirPixelSize) {
    World w;
    SpriteRenderer* s = w.sprite("red", {2, 1});
    EXPECT_FLOAT_EQ(s->drawSize(w.render.atlas()).x, 1);  // 100 pixels at 100 pixels per unit
    w.frame();
    // (2, 1) is 36 pixels right of and 18 above the centre (160, 90); the sprite is 18 pixels wide.
    EXPECT_EQ(w.at(196, 72).r, 255);
    EXPECT_EQ(w.at(196 + 12, 72).r, 0);
    EXPECT_EQ(w.at(160, 90).r, 0);
    w.camera->entity().setLocalPosition({2, 1, -10});
    w.frame();
    EXPECT_EQ(w.at(160, 90).r, 255);
}

TEST(WorldDrawingTest, ATiledSpriteRepeatsWholePicturesAcrossItsSize) {
    World w;
    SpriteRenderer* s = w.sprite("half", {0, 0});
    s->size = {4, 1};
    w.frame();
    // Stretched: red over the left half (screen x 124 to 160), blue over the right.
    EXPECT_EQ(w.at(139, 90).r, 255);
    EXPECT_EQ(w.at(175, 90).b, 255);
    // 0.9 units a repeat rounds to four whole pictures of 18 pixels: red, blue, red, blue, …
    s->tile = {0.9f, 0};
    w.frame();
    for (auto [x, red] : {std::pair{127, true}, std::pair{139, false}, std::pair{145, true}, std::pair{157, false},
                          std::pair{181, true}, std::pair{193, false}}) {
        EXPECT_EQ(w.at(x, 90).r, red ? 255 : 0) << "at x " << x;
        EXPECT_EQ(w.at(x, 90).b, red ? 0 : 255) << "at x " << x;
    }
}

TEST(WorldDrawingTest, HigherOrdersAndNearerDepthsDrawOnTop) {
    World w;
    w.sprite("red", {0, 0}, 1);
    w.sprite("blue", {0, 0}, 0);
    w.frame();
    EXPECT_EQ(w.at(160, 90).r, 255);
    World depth;
    SpriteRenderer* far = depth.sprite("red", {0, 0});
    far->entity().setLocalPosition({0, 0, 1});
    depth.sprite("blue", {0, 0});
    depth.frame();
    EXPECT_EQ(depth.at(160, 90).b, 255);
}

TEST(WorldDrawingTest, APolylineDrawsOnlyWhileEnabled) {
    World w;
    auto* line = w.engine.createEntity("Aim")->add<PolylineRenderer>();
    line->points = {{-3, 0, 0}, {3, 0, 0}};
    line->width = 0.2f;
    w.frame();
    EXPECT_GT(w.at(160, 90).r, 200);
    line->setEnabled(false);
    w.frame();
    EXPECT_EQ(w.at(160, 90).r, 0);
}

TEST(WorldDrawingTest, SkeletonsAndBackdropsDraw) {
    World w;
    w.engine.resources().setRoots({SLOWSHOT_CONTENT_DIR});
    installContentLoading(w.engine);
    SkeletonSystem::install(w.engine);
    Entity* hero = w.engine.createEntity("Hero");
    auto* anim = hero->add<SkeletonAnimation>();
    anim->setSkeletonData(w.engine.resources().load<SkeletonData>("gallery/character"));
    hero->add<SkeletonRenderer>();
    auto* bg = w.engine.createEntity("Backdrop")->add<ParallaxBackground>();
    bg->skyTop = bg->skyBottom = Color::rgb(0x00ff00);
    ParallaxLayer hills;
    hills.color = Color::rgb(0x0000ff);
    hills.baseline = -2;
    hills.amplitude = 0.5f;
    bg->layers = {hills};
    w.frame();
    EXPECT_EQ(w.at(5, 5).g, 255);          // sky
    EXPECT_EQ(w.at(5, 178).b, 255);        // hills reach the bottom of the screen
    SDL_Color torso = w.at(160, 90 - 22);  // about 1.2 units up: the shirt
    EXPECT_FALSE(torso.g == 255 && torso.r == 0 && torso.b == 0)
        << "the character is not drawn: " << int(torso.r) << "," << int(torso.g) << "," << int(torso.b);
}

TEST(WorldDrawingTest, ALayerBehindStopsWhereTheOneInFrontHidesItAndNoSeamShows) {
    ParallaxLayer back, front;
    back.shape = ParallaxLayer::Shape::MOUNTAINS;
    back.color = Color::rgb(0xff0000);
    back.baseline = -1;
    back.amplitude = 3;
    back.wavelength = 2.3f;
    front.color = Color::rgb(0x0000ff);
    front.baseline = -3;
    front.amplitude = 1.5f;
    // Draws the layers over a green sky; each column as the colours met from the foot of the screen up, and
    // the screens' worth of pixels the layers covered.
    auto draw = [](std::vector<ParallaxLayer> layers) {
        World w;
        auto* bg = w.engine.createEntity("Backdrop")->add<ParallaxBackground>();
        bg->sun = false;
        bg->skyTop = bg->skyBottom = Color::rgb(0x00ff00);
        bg->layers = std::move(layers);
        w.render.setMeasureOverdraw(true);
        w.frame();
        std::vector<std::string> columns;
        for (int x = 0; x < 320; ++x) {
            std::string seen;
            for (int y = 179; y >= 0; --y) {
                SDL_Color c = w.at(x, y);
                char k = c.b > 200 ? 'b' : c.r > 200 ? 'r' : c.g > 200 ? 'g' : '?';
                if (seen.empty() || seen.back() != k) seen += k;
            }
            columns.push_back(seen);
        }
        return std::make_pair(columns, w.render.lastOverdraw() - 1);  // less the sky
    };
    auto [both, coveredBoth] = draw({back, front});
    for (size_t x = 0; x < both.size(); ++x) {
        // Edges blend over a pixel, so only the order counts: the front at the foot, the sky only at the top.
        EXPECT_EQ(both[x].front(), 'b') << "column " << x << ": " << both[x];
        EXPECT_EQ(both[x].find('g'), both[x].size() - 1) << "column " << x << ": " << both[x];
    }
    // Under the front layer the one behind is not drawn at all, down to the deepest point of the front's
    // outline: a tenth of the screen here.
    double coveredBack = draw({back}).second, coveredFront = draw({front}).second;
    EXPECT_LT(coveredBoth, coveredBack + coveredFront - 0.1);
}

TEST(ParallaxLayerTest, OutlinesStayWithinTheirHeightAndRepeatExactly) {
    for (auto shape : {ParallaxLayer::Shape::HILLS, ParallaxLayer::Shape::MOUNTAINS,
                       ParallaxLayer::Shape::CITY, ParallaxLayer::Shape::TREES}) {
        ParallaxLayer layer;
        layer.shape = shape;
        layer.amplitude = 2;
        std::vector<Vec2> a = layer.outline(-10, 10), b = layer.outline(-10, 10);
        ASSERT_GE(a.size(), 2u);
        EXPECT_LE(a.front().x, -10);
        EXPECT_GE(a.back().x, 10 - layer.wavelength);
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_GE(a[i].y, 0);
            EXPECT_LE(a[i].y, 2.0001f);
            EXPECT_EQ(a[i], b[i]);
        }
    }
}
