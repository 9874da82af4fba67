// The procedural atlas: the game's recipes paint every sprite the screens use; broken recipes are
// reported, all at once, with where they are.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/VectorShape.h"
#include "support/TempDir.h"

using namespace engine;

// Loads the real content file, so a sprite renamed or dropped there fails here. The list is kept
// by hand and has to follow the names the screens ask for.
TEST(SpriteAtlasTest, GameRecipesPaintEverySpriteTheScreensUse) {
    SpriteAtlas atlas;
    ASSERT_TRUE(atlas.loadFile(std::string(SLOWSHOT_CONTENT_DIR) + "/sprites.json"));
    EXPECT_TRUE(atlas.errors().empty());
    const char* names[] = {"Icon map 1",    "Icon map 2",      "Icon map 3",  "Icon map 4",   "levelYellow01",
                           "levelYellow02", "levelBlue",       "levelBlue02", "ItemSelectBG", "ItemBG",
                           "bulletIcon",    "bulletIconEmpty", "coin",        "ticket",       "buttonGreen",
                           "panel",         "hpBarBack",       "hpBarFill",   "toggleOn",     "toggleOff",
                           "cash",          "gachaSlot",       "gachaMarker", "Background 1", "Background 10",
                           "white"};
    for (const char* n : names) {
        const Sprite* s = atlas.find(n);
        // Fatal, because the lines below dereference the pointer.
        ASSERT_NE(s, nullptr) << n;
        EXPECT_GT(s->width, 0) << n;
        EXPECT_LE(s->x + s->width, SpriteAtlas::kPageSize) << n;
    }
    // Shown with an x scale of 0.5, the current-level marker is painted twice as wide as tall.
    EXPECT_EQ(atlas.find("levelYellow02")->width, 2 * atlas.find("levelYellow02")->height);
    EXPECT_EQ(atlas.find("ItemBG")->width, 160);
    EXPECT_TRUE(atlas.find("panel")->sliced());
    EXPECT_FALSE(atlas.find("coin")->sliced());
}

// Paints a circle with soft edges next to a rectangle that fills its whole sprite, then checks
// coverage along one row and the border around each sprite in the page.
TEST(SpriteAtlasTest, EdgesAreAntialiasedAndSpritesDoNotTouch) {
    SpriteAtlas atlas;
    ASSERT_TRUE(atlas.loadText(R"({"sprites": {
        "a": {"size": [20, 20], "layers": [{"shape": "circle", "center": [10, 10], "radius": 7.7, "fill": "#ff0000"}]},
        "b": {"size": [20, 20], "layers": [{"shape": "rect", "rect": [0, 0, 20, 20], "fill": "#0000ff"}]}}})",
                               "inline"));
    Image a = atlas.spriteImage(*atlas.find("a"));
    EXPECT_FLOAT_EQ(a.pixel(10, 10).a, 1);
    EXPECT_FLOAT_EQ(a.pixel(0, 0).a, 0);
    int partial = 0;
    // On this row the outline passes near x = 2.3 and x = 17.7 (10 minus and plus 7.7), so only
    // pixels 2 and 17 are partly covered and the count is 2.
    for (int x = 0; x < 20; ++x) {
        float alpha = a.pixel(x, 10).a;
        if (alpha > 0.05f && alpha < 0.95f) ++partial;
    }
    EXPECT_EQ(partial, 2);
    // Transparent pixels carry the colour of their shape, so filtering does not darken the edge...
    EXPECT_FLOAT_EQ(a.pixel(1, 10).a, 0);
    EXPECT_GT(a.pixel(1, 10).r, 0.9f);
    // ...and the border around a sprite repeats its edge, so a stretched picture does not fade out.
    const Sprite* s = atlas.find("a");
    const Sprite* b = atlas.find("b");
    // One row above the sprite, so this reads the border in the page and not the picture itself.
    // As b is filled to its edge, the border must be opaque blue.
    Color outside = atlas.page(b->page).pixel(b->x + 10, b->y - 1);
    EXPECT_FLOAT_EQ(outside.a, 1);
    EXPECT_GT(outside.b, 0.9f);
    // One of the gaps has to hold on one axis, unless the sprites are on different pages. Two
    // pixels leave one border pixel for each: if a covers x 1 to 20, b may start at 23.
    EXPECT_TRUE(s->x + s->width <= b->x - 2 || b->x + b->width <= s->x - 2 || s->page != b->page ||
                s->y + s->height <= b->y - 2 || b->y + b->height <= s->y - 2);
}

TEST(SpriteAtlasTest, BrokenRecipesListEveryProblemWithItsPlace) {
    // Each expected text is a part of one message, led by the path of the faulty value in the
    // JSON.
    struct Case {
        const char* json;
        std::vector<std::string> expected;
    };
    // Several cases hold more than one fault, so loading must go on after the first. In the last
    // one, two facing borders of 5 need 10 pixels and the sprite has 8.
    const Case cases[] = {
        {"not json", {"inline: /: not valid JSON"}},
        {R"({"sprite": {}})", {"/sprites: expected an object"}},
        {R"({"sprites": {"x": {"size": [0, 10], "layers": [{"shape": "circle", "center": [1, 1], "radius": 1}]}}})",
         {"/sprites/x/size: expected a width and height from 1"}},
        {R"({"sprites": {"x": {"size": [8, 8], "layers": [{"shape": "blob"}]},
                         "y": {"size": [8, 8], "layers": [{"shape": "circle", "center": [1], "radius": "big"}]}}})",
         {"/sprites/x/layers/0/shape: unknown shape \"blob\"",
          "/sprites/y/layers/0/center: expected an array of 2",
          "/sprites/y/layers/0/radius: expected a number"}},
        {R"({"sprites": {"x": {"size": [8, 8], "layers": [{"shape": "rect", "rect": [0, 0, 8, 8], "fill": "mauve"}]}}})",
         {"/sprites/x/layers/0/fill: unknown colour \"mauve\""}},
        {R"({"palette": {"ink": "black"}, "sprites": {"x": {"size": [8, 8], "layers": []}}})",
         {"/palette/ink: expected \"#rrggbb\"", "/sprites/x/layers: expected a non-empty array"}},
        {R"({"sprites": {"white": {"size": [8, 8], "layers": [{"shape": "circle", "center": [1, 1], "radius": 1}]}}})",
         {"/sprites/white: this name is reserved"}},
        {R"({"sprites": {"x": {"size": [8, 8], "slice": [5, 0, 5, 0], "layers": [{"shape": "path", "points": [], "width": 1}]}}})",
         {"/sprites/x/slice: expected borders that fit",
          "/sprites/x/layers/0/points: expected an array of at least 1"}},
    };
    for (const Case& c : cases) {
        SpriteAtlas atlas;
        LogCapture log;
        EXPECT_FALSE(atlas.loadText(c.json, "inline")) << c.json;
        // Together with the search below, this makes the match exact: each expected problem is
        // found and there are no extra ones.
        EXPECT_EQ(atlas.errors().size(), c.expected.size()) << c.json;
        for (const std::string& e : c.expected) {
            bool found = false;
            for (const std::string& got : atlas.errors()) found = found || got.find(e) != std::string::npos;
            EXPECT_TRUE(found) << "missing \"" << e << "\" for " << c.json;
            // The same message must also reach the log, not just the list returned by errors().
            EXPECT_TRUE(log.contains(e));
        }
        // Nothing of a broken file is kept; the built-in sprites still are.
        EXPECT_EQ(atlas.names(), (std::vector<std::string>{"disc", "white"}));
    }
}

// Bakes a painted atlas, loads the result into a second one and compares them field by field and
// byte by byte.
TEST(SpriteAtlasTest, ABakedAtlasIsThePaintedOneAndOnlyForItsOwnRecipes) {
    // The rectangle covers all of "sky", while the circle leaves the corners of "dot" clear, so
    // the opaque flag is tested both ways. The pivot and the four different slice values would
    // show a lost or swapped field.
    const std::string recipes = R"({"sprites": {
        "sky": {"size": [4, 32], "layers": [{"shape": "rect", "rect": [0, 0, 4, 32], "fill": ["#112233", "#445566"]}]},
        "dot": {"size": [9, 9], "pivot": [0.5, 0], "slice": [1, 2, 3, 4],
                "layers": [{"shape": "circle", "center": [4.5, 4.5], "radius": 4, "fill": "#ff8000"}]}}})";
    SpriteAtlas painted;
    ASSERT_TRUE(painted.loadText(recipes, "inline"));
    // The recipe text goes into bake as well, since loadBaked must be able to tell which recipes a
    // block belongs to.
    const std::string baked = painted.bake(recipes);

    SpriteAtlas loaded;
    ASSERT_TRUE(loaded.loadBaked(baked, recipes));
    ASSERT_EQ(loaded.names(), painted.names());
    for (const std::string& name : painted.names()) {
        const Sprite &a = *painted.find(name), &b = *loaded.find(name);
        EXPECT_EQ(std::tie(a.page, a.x, a.y, a.width, a.height, a.u0, a.v0, a.u1, a.v1, a.opaque),
                  std::tie(b.page, b.x, b.y, b.width, b.height, b.u0, b.v0, b.u1, b.v1, b.opaque))
            << name;
        // Copied into vectors because comparing the arrays directly would compare their addresses.
        EXPECT_EQ(std::vector<float>(a.slice, a.slice + 4), std::vector<float>(b.slice, b.slice + 4)) << name;
        EXPECT_EQ(a.pivot.y, b.pivot.y) << name;
    }
    ASSERT_EQ(loaded.pageCount(), painted.pageCount());
    EXPECT_EQ(loaded.page(0).bytes(), painted.page(0).bytes());
    EXPECT_TRUE(loaded.find("sky")->opaque);
    EXPECT_FALSE(loaded.find("dot")->opaque);

    // Other recipes, or a block cut short anywhere, leave the atlas as it was (and the caller paints).
    SpriteAtlas other;
    std::string changed = recipes;
    // One digit of one colour differs, so the layout is the same and only a check of the recipes
    // themselves can refuse the block.
    changed.replace(changed.find("#ff8000"), 7, "#ff8001");
    EXPECT_FALSE(other.loadBaked(baked, changed));
    // Cuts from an empty block up to one that lacks only its last byte. The same atlas takes all
    // these failed loads, so anything left behind by one of them would show in the names below.
    for (size_t cut : {size_t{0}, size_t{7}, size_t{30}, baked.size() / 2, baked.size() - 1})
        EXPECT_FALSE(other.loadBaked(std::string_view(baked).substr(0, cut), recipes)) << cut;
    EXPECT_EQ(other.names(), (std::vector<std::string>{"disc", "white"}));
}

namespace {

// Writes by explicit length, as baked data may contain NUL bytes. The stream closes with the
// statement, so the file is complete when the atlas reads it.
void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The pixels of page `page` as `renderer`, which draws into `target` of the page's size, holds them: the
// texture copied one to one and unblended.
std::vector<uint8_t> pagePixels(const SpriteAtlas& atlas, int page, SDL_Renderer* renderer,
                                SDL_Surface* target) {
    SDL_Texture* t = atlas.texture(page);
    // With blending on, transparent pixels would let the previous content of the target show
    // through and spoil the comparison.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, t, nullptr, nullptr);
    // SDL queues draw calls. Without the flush, the surface could be read before the copy has been
    // carried out.
    SDL_RenderFlush(renderer);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    std::vector<uint8_t> out;
    for (int y = 0; y < target->h; ++y) {
        // Rows are found by pitch, which may be larger than the width times four, so they are
        // copied one by one without the padding.
        const auto* row =
            static_cast<const uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(y) * target->pitch;
        out.insert(out.end(), row, row + static_cast<ptrdiff_t>(target->w) * 4);
    }
    return out;
}

}  // namespace

TEST(SpriteAtlasTest, ABakedFileGoesStraightOntoTheRendererAndABrokenOneIsPainted) {
    const std::string recipes = R"({"sprites": {
        "sky": {"size": [4, 300], "layers": [{"shape": "rect", "rect": [0, 0, 4, 300], "fill": ["#112233", "#445566"]}]},
        "dot": {"size": [9, 9], "layers": [{"shape": "circle", "center": [4.5, 4.5], "radius": 4, "fill": "#ff8000"}]}}})";
    SpriteAtlas painted;
    ASSERT_TRUE(painted.loadText(recipes, "inline"));
    const std::string baked = painted.bake(recipes);
    support::TempDir dir("atlas");
    writeFile(dir / "sprites.json", recipes);

    // A single page means that comparing page 0 compares all the pixels.
    ASSERT_EQ(painted.pageCount(), 1);
    // Sized exactly like the page, so that pagePixels copies without scaling.
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, painted.page(0).width(), painted.page(0).height(),
                                                         32, SDL_PIXELFORMAT_ABGR8888);
    // The software renderer draws into the surface's own memory, which lets the test read the
    // result directly.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
    ASSERT_NE(renderer, nullptr);
    // Whole (its page taller than one band of rows), then cut short in the table and in the pixels, then
    // baked from other recipes: only the first is taken, the others are painted again, to the same result.
    std::string other = painted.bake(R"({"sprites": {}})");
    // These are views into baked and other, so both strings must outlive the loop. The last file
    // is well formed, but belongs to a different recipe text.
    const std::string_view files[] = {baked, std::string_view(baked).substr(0, 40),
                                      std::string_view(baked).substr(0, baked.size() - 5), other};
    for (size_t i = 0; i < std::size(files); ++i) {
        writeFile(dir / "sprites.atlas", files[i]);
        SpriteAtlas atlas;
        LogCapture log;
        // Succeeds for each file: a refused block costs a repaint from the recipes, not the load.
        // The "painting" line tells the two routes apart.
        ASSERT_TRUE(atlas.loadFile(dir / "sprites.json", dir / "sprites.atlas", renderer)) << i;
        EXPECT_EQ(log.contains("painting"), i > 0) << i;
        EXPECT_EQ(atlas.names(), painted.names());
        EXPECT_EQ(atlas.find("sky")->v1, painted.find("sky")->v1);
        ASSERT_EQ(atlas.pageCount(), 1);
        // No copy of the pixels stays behind: the renderer has them.
        EXPECT_TRUE(atlas.page(0).bytes().empty());
        EXPECT_EQ(pagePixels(atlas, 0, renderer, screen), painted.page(0).bytes()) << i;
        // Textures belong to the renderer, so they are released while it still exists.
        atlas.releaseTextures();
    }
    // The renderer goes before the surface it draws into.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
}

TEST(SpriteAtlasTest, AMissingFileIsReported) {
    SpriteAtlas atlas;
    LogCapture log;
    EXPECT_FALSE(atlas.loadFile("/nonexistent/sprites.json"));
    // Fatal, so that the index below is not used on an empty list.
    ASSERT_EQ(atlas.errors().size(), 1u);
    EXPECT_NE(atlas.errors()[0].find("/nonexistent/sprites.json: cannot be read"), std::string::npos);
}

TEST(VectorShapeTest, DistancesAreNegativeInsideAndZeroOnTheOutline) {
    // Fills in the fields of all kinds at once, so each case only has to choose a kind, and that
    // kind reads the fields it needs.
    auto make = [](VectorShape::Kind k) {
        VectorShape s;
        s.kind = k;
        s.center = {10, 10};
        s.radius = 5;
        s.innerRadius = 2;
        s.radii = {6, 3};
        s.width = 2;
        // Position and size, not two corners: it spans 5 to 15 on both axes, which puts (10, 10) 5
        // inside and (17, 10) 2 outside.
        s.rect[0] = 5, s.rect[1] = 5, s.rect[2] = 10, s.rect[3] = 10;
        s.points = {{5, 5}, {15, 5}, {15, 15}};
        return s;
    };
    struct Case {
        VectorShape::Kind kind;
        Vec2 point;
        float expected;
    };
    // The ring is a band of width 2 around radius 5, so (15, 10) lies 1 inside it and the centre
    // is 5 - 1 = 4 away. The path likewise reaches 1 to each side of its line.
    const Case cases[] = {
        {VectorShape::Kind::Circle, {10, 10}, -5}, {VectorShape::Kind::Circle, {18, 10}, 3},
        {VectorShape::Kind::Rect, {10, 10}, -5},   {VectorShape::Kind::Rect, {17, 10}, 2},
        {VectorShape::Kind::Ellipse, {16, 10}, 0}, {VectorShape::Kind::Ellipse, {10, 13}, 0},
        {VectorShape::Kind::Ring, {15, 10}, -1},   {VectorShape::Kind::Ring, {10, 10}, 4},
        {VectorShape::Kind::Polygon, {14, 6}, -1}, {VectorShape::Kind::Polygon, {10, 3}, 2},
        {VectorShape::Kind::Path, {10, 5}, -1},    {VectorShape::Kind::Star, {10, 10}, -1.5f},
    };
    for (const Case& c : cases) {
        VectorShape s = make(c.kind);
        // The tolerance leaves room for approximate distances, yet still fixes the sign wherever
        // the expected value is not zero.
        EXPECT_NEAR(s.distance(c.point), c.expected, 0.6f)
            << static_cast<int>(c.kind) << " at " << c.point.x << "," << c.point.y;
    }
}
