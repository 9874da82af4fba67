// Batched drawing on SDL's software renderer into a memory surface: fills, nine-slices, batching,
// polylines, the camera and screenshots.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/DrawBatch.h"
#include "engine/render/FrameClock.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteAtlas.h"

using namespace engine;

namespace {

// A 64×64 canvas in memory with a software renderer on it.
struct Canvas {
    // The members initialise in declaration order, so the surface has to stand above the renderer
    // that draws into it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SpriteAtlas atlas;
    std::unique_ptr<DrawBatch> batch;
    // Maps local units 1:1 to pixels with y up, the origin at the bottom-left corner.
    Affine2 toScreen{1, 0, 0, -1, 0, 64};

    // Without recipes the atlas gets no sprites of its own and only shapes can be drawn. The
    // canvas is cleared to opaque black, so a pixel nothing has touched reads as unlit.
    explicit Canvas(const char* recipes = nullptr) {
        if (recipes) atlas.loadText(recipes, "inline");
        atlas.upload(renderer);
        batch = std::make_unique<DrawBatch>(renderer, atlas);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    // The order matters: the batch and the atlas textures belong to the renderer and go while it
    // still exists, and the surface goes last because the renderer draws into it. Members are
    // destroyed only after this body, hence the explicit reset of the batch.
    ~Canvas() {
        batch.reset();
        atlas.releaseTextures();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // Red, green, blue of the pixel at (x, y) from the top-left, 0..255.
    SDL_Color at(int x, int y) {
        // Shapes wait in the batch until a flush, so each read flushes first. A read between two
        // draws therefore also splits them into separate batches.
        batch->flush();
        // The pitch is in bytes and a pixel takes four, so pitch / 4 is the step from one row to
        // the next in pixels.
        Uint32 p = static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
        SDL_Color c;
        SDL_GetRGB(p, surface->format, &c.r, &c.g, &c.b);
        return c;
    }
    // Looks at red alone: white and red shapes count as lit, green or blue ones would not.
    bool lit(int x, int y) { return at(x, y).r > 128; }
};

const char* kSolid = R"({"sprites": {
    "solid": {"size": [16, 16], "layers": [{"shape": "rect", "rect": [0, 0, 16, 16], "fill": "#ffffff"}]},
    "frame": {"size": [16, 16], "slice": 4, "layers": [{"shape": "rect", "rect": [0, 0, 16, 16], "fill": "#ffffff"},
                                                       {"shape": "rect", "rect": [4, 4, 8, 8], "fill": "#000000"}]}}})";

}  // namespace

// Draws a quarter of a white sprite from each side in turn, then checks amounts at and beyond the
// ends of the range.
TEST(DrawBatchTest, FillAmountCropsFromItsSideWithoutSqueezing) {
    struct Case {
        SpriteFill::Direction direction;
        int litX, litY, darkX, darkY;  // a pixel inside the drawn quarter and one outside it
    };
    // A quarter of 64 pixels is a strip of 16. From the left it covers x 0 to 16, so 4 is lit and
    // 40 is not; from the right it covers 48 to 64, so 60 is lit. Pixels count from the top, so
    // filling from the bottom lights y 48 to 64.
    const Case cases[] = {
        {SpriteFill::Direction::LeftToRight, 4, 32, 40, 32},
        {SpriteFill::Direction::RightToLeft, 60, 32, 40, 32},
        {SpriteFill::Direction::BottomToTop, 32, 60, 32, 40},
        {SpriteFill::Direction::TopToBottom, 32, 4, 32, 40},
    };
    for (const Case& c : cases) {
        Canvas canvas(kSolid);
        // A rectangle is x, y, width and height in local units, measured from the bottom-left
        // corner.
        float r[4] = {0, 0, 64, 64};
        canvas.batch->sprite(*canvas.atlas.find("solid"), canvas.toScreen, r, {1, 1, 1, 1},
                             {0.25f, c.direction});
        EXPECT_TRUE(canvas.lit(c.litX, c.litY)) << static_cast<int>(c.direction);
        EXPECT_FALSE(canvas.lit(c.darkX, c.darkY)) << static_cast<int>(c.direction);
    }
    Canvas none(kSolid);
    float r[4] = {0, 0, 64, 64};
    // An amount of 0 draws nothing. The 1.5 below counts as a full sprite, which lights even x 62
    // near the far edge.
    none.batch->sprite(*none.atlas.find("solid"), none.toScreen, r, {1, 1, 1, 1}, {0.0f});
    EXPECT_FALSE(none.lit(2, 32));
    none.batch->sprite(*none.atlas.find("solid"), none.toScreen, r, {1, 1, 1, 1}, {1.5f});
    EXPECT_TRUE(none.lit(62, 32));
}

// The 16×16 frame is stretched to 64×32, which lands on screen rows 32 to 64. Scaled as a whole,
// its border would grow to 16 pixels at the sides and 8 at the top, and the dark pixels checked
// here would be white.
TEST(DrawBatchTest, NineSlicedSpritesKeepTheirBorders) {
    Canvas canvas(kSolid);
    float r[4] = {0, 0, 64, 32};
    canvas.batch->sprite(*canvas.atlas.find("frame"), canvas.toScreen, r, {1, 1, 1, 1});
    // The 4-pixel white border stays 4 pixels wide although the sprite is drawn four times as wide.
    EXPECT_TRUE(canvas.lit(1, 40));
    EXPECT_TRUE(canvas.lit(62, 40));
    // The left border ends at x 4 and the right one begins at x 60, so 6 and 58 already lie in the
    // black centre.
    EXPECT_FALSE(canvas.lit(6, 48));
    EXPECT_FALSE(canvas.lit(58, 48));
    // The top border covers rows 32 to 36: row 34 is white and row 37 black.
    EXPECT_TRUE(canvas.lit(32, 34));
    EXPECT_FALSE(canvas.lit(32, 37));
}

TEST(DrawBatchTest, ConsecutiveDrawsFromOneTextureAreOneCall) {
    // Solid shapes go untextured, so they batch with each other and sprites with sprites.
    Canvas canvas(kSolid);
    for (int i = 0; i < 400; ++i) {
        float r[4] = {static_cast<float>(i % 60), static_cast<float>(i / 10), 4, 4};
        canvas.batch->sprite(*canvas.atlas.find("solid"), canvas.toScreen, r, {1, 0, 0, 1});
    }
    for (int i = 0; i < 400; ++i) {
        float r[4] = {static_cast<float>(i % 60), static_cast<float>(i / 10), 4, 4};
        canvas.batch->rect(canvas.toScreen, r, {0, 1, 0, 0.5f});
    }
    canvas.batch->polyline({{0, 0}, {30, 30}, {60, 0}}, 3, {1, 1, 1, 1});
    canvas.batch->flush();
    // The 400 sprites make one call; the 400 rectangles and the polyline, all untextured, make the
    // other. Differences in colour, opacity or shape do not split a batch.
    EXPECT_EQ(canvas.batch->drawCalls(), 2);
    canvas.batch->resetStats();
    SDL_Texture* other =
        SDL_CreateTexture(canvas.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 2, 2);
    // These corners are already screen pixels, since texture() takes no transform.
    Vec2 q[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    canvas.batch->texture(other, q, {1, 1, 1, 1});
    float r[4] = {0, 0, 4, 4};
    canvas.batch->rect(canvas.toScreen, r, {1, 1, 1, 1});
    canvas.batch->flush();
    // A foreign texture followed by an untextured rectangle needs one call each.
    EXPECT_EQ(canvas.batch->drawCalls(), 2);
    // The texture may go only after the flush, because queued geometry still refers to it until
    // then.
    SDL_DestroyTexture(other);
}

TEST(DrawBatchTest, WhatLiesOffScreenOrIsFullyTransparentNeverReachesTheRenderer) {
    Canvas canvas(kSolid);
    // Gives the batch the bounds against which it drops shapes. Each of the first four lies wholly
    // past a different part of them: the circle, for one, spans y 170 to 230 on a screen 64 high.
    canvas.batch->setViewport(64, 64);
    float far[4] = {100, 10, 8, 8};
    canvas.batch->sprite(*canvas.atlas.find("solid"), canvas.toScreen, far, {1, 0, 0, 1});
    canvas.batch->convex({{-40, 5}, {-20, 5}, {-30, 30}}, {1, 1, 1, 1});
    canvas.batch->circle({32, 200}, 30, {1, 1, 1, 1});
    canvas.batch->polyline({{0, -50}, {64, -50}}, 4, {1, 1, 1, 1});
    // This rectangle is on the screen, so only its zero alpha can keep it from being drawn.
    float near[4] = {10, 10, 8, 8};
    canvas.batch->rect(canvas.toScreen, near, {1, 1, 1, 0});
    canvas.batch->flush();
    EXPECT_EQ(canvas.batch->drawCalls(), 0);
    // The centre of the transparent rectangle, which covers x 10 to 18 and rows 46 to 54.
    EXPECT_FALSE(canvas.lit(14, 50));
    // A shape reaching in by a corner is drawn.
    canvas.batch->convex({{-10, 10}, {20, 10}, {-10, 40}}, {1, 1, 1, 1});
    // The slanted edge runs along x + y = 30, so (2, 14) with a sum of 16 lies inside although two
    // of the three corners are off the screen.
    EXPECT_TRUE(canvas.lit(2, 14));
    EXPECT_EQ(canvas.batch->drawCalls(), 1);
}

// The first rectangle covers all 4096 pixels and the second starts at x 32, so only 32 of its 64
// columns count. That gives 4096 + 2048 = 6144: overlap counts again, and half opacity counts in
// full. Two triangles for each rectangle make four.
TEST(DrawBatchTest, CoverageCountsEveryLayerOnlyWithinTheScreen) {
    Canvas canvas;
    canvas.batch->setViewport(64, 64);
    canvas.batch->setMeasureCoverage(true);
    float whole[4] = {0, 0, 64, 64}, halfOff[4] = {32, 0, 64, 64};
    canvas.batch->rect(canvas.toScreen, whole, {1, 1, 1, 1});
    canvas.batch->rect(canvas.toScreen, halfOff, {1, 0, 0, 0.5f});
    canvas.batch->flush();
    EXPECT_NEAR(canvas.batch->coveredPixels(), 64 * 64 * 1.5, 1e-3);
    EXPECT_EQ(canvas.batch->triangles(), 4);
}

// With radius 24 the points 22 pixels from the centre are lit and the one at 26 is not. No recipes
// are loaded, so the disc does not depend on a sprite from them.
TEST(DrawBatchTest, LargeCirclesAreTheDiscPictureAndStayRound) {
    Canvas canvas;
    canvas.batch->circle({32, 32}, 24, {1, 1, 1, 1});
    EXPECT_TRUE(canvas.lit(32, 32));
    EXPECT_TRUE(canvas.lit(32 + 22, 32));
    EXPECT_TRUE(canvas.lit(32, 32 - 22));
    EXPECT_FALSE(canvas.lit(32 + 26, 32));
    // The corners of its square stay clear.
    EXPECT_FALSE(canvas.lit(32 + 19, 32 + 19));
    EXPECT_FALSE(canvas.lit(32 - 19, 32 - 19));
}

TEST(DrawBatchTest, PolylinesCoverTheirPathAtTheirWidth) {
    Canvas canvas;
    // A width of 6 reaches 3 pixels to either side of the path, so the level part covers rows 29
    // to 35: row 34 is lit and row 38 is not.
    canvas.batch->polyline({{4, 32}, {32, 32}, {32, 4}}, 6, {1, 1, 1, 1});
    EXPECT_TRUE(canvas.lit(16, 32));
    EXPECT_TRUE(canvas.lit(16, 34));
    EXPECT_FALSE(canvas.lit(16, 38));
    EXPECT_TRUE(canvas.lit(32, 16));
    // Both segments end at (32, 32), so this pixel lies beyond the end of each and only the join
    // can cover it.
    EXPECT_TRUE(canvas.lit(33, 33));  // the corner is joined, not notched
    EXPECT_FALSE(canvas.lit(50, 50));
    // Fewer than two distinct points draw nothing.
    Canvas empty;
    empty.batch->polyline({{10, 10}, {10, 10}}, 6, {1, 1, 1, 1});
    EXPECT_FALSE(empty.lit(10, 10));
}

// The height is fixed at 10 units, so 1080 pixels give 108 a unit and 2400 / 108 gives a width of
// about 22.2 units. World y points up and screen y down: 5 units above the camera is screen row 0.
TEST(CameraViewTest, TenUnitsTallCentredOnTheCamera) {
    CameraView v;
    v.position = {3, -2};
    v.screenWidth = 2400;
    v.screenHeight = 1080;
    EXPECT_FLOAT_EQ(v.pixelsPerUnit(), 108);
    EXPECT_NEAR(v.width(), 22.2222f, 1e-3f);
    Vec2 c = v.toScreen({3, -2});
    EXPECT_FLOAT_EQ(c.x, 1200);
    EXPECT_FLOAT_EQ(c.y, 540);
    Vec2 up = v.toScreen({3, 3});
    EXPECT_FLOAT_EQ(up.y, 0);
    // toWorld has to undo toScreen, checked by a round trip from a point away from the centre.
    Vec2 back = v.toWorld({100, 900});
    Vec2 again = v.toScreen(back);
    EXPECT_NEAR(again.x, 100, 1e-3f);
    EXPECT_NEAR(again.y, 900, 1e-3f);
}

// A tick returns the seconds since the previous one, but 0 while paused. Resuming sets a new
// starting time, so the tick at 130.017 measures from 130.0 and the two minutes since the pause
// are not counted.
TEST(FrameClockTest, TimeInTheBackgroundIsNotOneLongFrame) {
    FrameClock clock;
    clock.start(10.0);
    EXPECT_DOUBLE_EQ(clock.tick(10.016), 0.016);
    clock.pause();
    EXPECT_EQ(clock.tick(70.0), 0);
    clock.resume(130.0);
    EXPECT_NEAR(clock.tick(130.017), 0.017, 1e-9);
    // A frame at 60 a second lasts about 16.7 ms, so 4 ms of work leaves about 12.7 ms to wait.
    // Work longer than the frame, or a negative rate, gives no wait.
    EXPECT_NEAR(FrameClock::waitFor(0.004, 60), 1.0 / 60 - 0.004, 1e-12);
    EXPECT_EQ(FrameClock::waitFor(0.03, 60), 0);
    EXPECT_EQ(FrameClock::waitFor(0.001, -1), 0);
}

TEST(DrawBatchTest, AnOpaquePictureFromItsOwnTextureDrawsTheSamePixelsAsFromItsPage) {
    const char* recipes = R"({"sprites": {
        "sky": {"size": [16, 256], "layers": [{"shape": "rect", "rect": [0, 0, 16, 256], "fill": ["#5ab4f0", "#e6f6ff"]}]},
        "ring": {"size": [16, 16], "layers": [{"shape": "circle", "center": [8, 8], "radius": 6, "fill": "#ff0000"}]}}})";
    // Stretched over the canvas and beyond its edges, and onto part of it, with blending off as a sky is.
    const float rects[][4] = {{0, 0, 64, 64}, {-7.5f, -3.25f, 80, 71}, {5, 9, 23.5f, 41}};
    // The second rectangle overhangs every edge of the canvas and the third has fractional edges,
    // where two ways of sampling would be likeliest to differ.
    for (const auto& r : rects) {
        std::vector<uint8_t> pictures[2];
        for (bool own : {false, true}) {
            Canvas canvas;
            canvas.atlas.loadText(recipes, "inline");
            // The format is set before the upload that follows; 0 asks for no separate textures.
            canvas.atlas.setOpaqueFormat(own ? SDL_PIXELFORMAT_ARGB8888 : 0);
            canvas.atlas.upload(canvas.renderer);
            // The sky fills its whole picture and qualifies when a format is set. The ring leaves
            // its corners transparent, so it stays on its page either way.
            EXPECT_EQ(canvas.atlas.opaqueTexture(*canvas.atlas.find("sky")) != nullptr, own);
            EXPECT_EQ(canvas.atlas.opaqueTexture(*canvas.atlas.find("ring")), nullptr);
            canvas.batch->setBlending(false);
            canvas.batch->sprite(*canvas.atlas.find("sky"), canvas.toScreen, r, {1, 1, 1, 1});
            canvas.batch->setBlending(true);
            canvas.batch->flush();
            const auto* px = static_cast<const uint8_t*>(canvas.surface->pixels);
            pictures[own].assign(px, px + canvas.surface->pitch * canvas.surface->h);
        }
        // The raw bytes are compared, so a difference of one level in one channel fails.
        EXPECT_EQ(pictures[0], pictures[1]) << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
    }
}

TEST(ScreenshotTest, WritesWhatWasDrawnAsAnOpaquePng) {
    // Read back from the renderer, and encoded in place from the picture it draws into.
    for (bool inPlace : {false, true}) {
        Canvas canvas(kSolid);
        float r[4] = {0, 0, 32, 64};
        canvas.batch->sprite(*canvas.atlas.find("solid"), canvas.toScreen, r, {1, 0, 0, 1});
        canvas.batch->flush();
        std::string path = std::string(SLOWSHOT_BINARY_DIR) + "/screenshot_test.png";
        // With null, saveScreenshot has to read the picture back from the renderer; otherwise it
        // is handed the surface itself.
        SDL_Surface* drawnInto = inPlace ? canvas.surface : nullptr;
        ASSERT_TRUE(saveScreenshot(canvas.renderer, path, drawnInto));
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr);
        // The conversion fixes the layout, so the checks below do not depend on the format in
        // which the file was loaded.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        auto px = [&](int x, int y) { return static_cast<Uint32*>(rgba->pixels)[y * (rgba->pitch / 4) + x]; };
        EXPECT_EQ(rgba->w, 64);
        // Red covers the left 32 columns and the cleared black the rest; both must come back with
        // full alpha.
        EXPECT_EQ(px(10, 10), 0xffff0000u) << inPlace;
        EXPECT_EQ(px(50, 10), 0xff000000u) << inPlace;
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(loaded);
        std::remove(path.c_str());
        // A path that cannot be written is reported as false by both ways of taking the picture.
        EXPECT_FALSE(saveScreenshot(canvas.renderer, "/nonexistent/dir/x.png", drawnInto));
    }
}
