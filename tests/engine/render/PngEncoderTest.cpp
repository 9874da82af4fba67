// The screenshot encoder, read back by an independent decoder (SDL_image's): every pixel survives, with and
// without alpha, for pictures that compress to almost nothing and for noise that does not compress at all.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/PngEncoder.h"

using namespace engine;

namespace {

// A test picture computed pixel by pixel. The function returns ARGB with alpha in the top byte,
// and may draw from the generator, so the order of the calls decides what the noise looks like.
struct Picture {
    const char* name;
    int width, height;
    bool alpha;
    uint32_t (*pixel)(int x, int y, std::mt19937& random);
};

// Decodes `png` and returns its pixels as ARGB8888, or nothing with the decoder's reason.
std::vector<uint32_t> decode(const std::vector<uint8_t>& png, int& width, int& height) {
    // The stream reads straight from the vector without copying it, so the bytes must stay alive
    // until it is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    // The PNG loader leaves the stream open, so it is closed here whether or not decoding worked.
    SDL_RWclose(rw);
    if (!loaded) {
        ADD_FAILURE() << "decoder: " << IMG_GetError();
        // Width and height stay as the caller set them. The caller starts them at 0, so its size
        // assertions stop the test before it indexes the empty result.
        return {};
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    width = argb->w;
    height = argb->h;
    std::vector<uint32_t> out;
    // Copied row by row, because the surface's pitch may be wider than its pixels.
    for (int y = 0; y < argb->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        out.insert(out.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return out;
}

}  // namespace

TEST(PngEncoderTest, AnyReaderGetsEveryPixelBack) {
    const Picture pictures[] = {
        {"one pixel", 1, 1, false, [](int, int, std::mt19937&) { return 0xff336699u; }},
        {"flat colour, longer than a match and the window", 1280, 64, false,
         [](int, int, std::mt19937&) { return 0xff1b1f3bu; }},
        {"vertical gradient", 300, 200, false,
         [](int, int y, std::mt19937&) { return 0xff000000u | static_cast<uint32_t>(y) << 8 | 0x40u; }},
        {"stripes repeating far back", 257, 33, false,
         [](int x, int y, std::mt19937&) { return (x / 7 + y) % 3 ? 0xffffffffu : 0xff00a0ffu; }},
        {"noise", 97, 61, false,
         [](int, int, std::mt19937& r) { return 0xff000000u | static_cast<uint32_t>(r() & 0xffffffu); }},
        {"noise with alpha", 64, 64, true,
         [](int, int, std::mt19937& r) { return static_cast<uint32_t>(r()); }},
        {"four bands of stripes and noise", 131, 400, false,
         [](int x, int y, std::mt19937& r) {
             // The pattern changes every 45 rows: rows 0 to 44 are stripes, 45 to 89 noise, and
             // then it repeats. The encoder has to cope with both kinds in one picture.
             return y % 90 < 45 ? ((x + y) % 9 ? 0xff204060u : 0xffffffffu)
                                : 0xff000000u | static_cast<uint32_t>(r() & 0xffffffu);
         }},
        {"soft edge with alpha", 200, 40, true,
         [](int x, int, std::mt19937&) { return static_cast<uint32_t>(x & 0xff) << 24 | 0x00ff8000u; }},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        // Each picture starts from the same seed, so its noise does not depend on the ones before
        // it and a failure repeats.
        std::mt19937 random(7);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) pixels.push_back(p.pixel(x, y, random));
        // A pitch wider than the row, as surfaces may have.
        const int pitchPixels = p.width + 3;
        // The three extra pixels a row hold a marker value. An encoder that took the width for the
        // pitch would mix them in and shift the rows after the first.
        std::vector<uint32_t> padded(static_cast<size_t>(pitchPixels * p.height), 0xdeadbeefu);
        for (int y = 0; y < p.height; ++y)
            std::copy_n(pixels.begin() + y * p.width, p.width, padded.begin() + y * pitchPixels);
        std::vector<uint8_t> png = encodePng({padded.data(), p.width, p.height, pitchPixels * 4, p.alpha});
        int w = 0, h = 0;
        std::vector<uint32_t> back = decode(png, w, h);
        ASSERT_EQ(w, p.width);
        ASSERT_EQ(h, p.height);
        // Mismatches are counted and reported once, rather than as thousands of separate failures.
        size_t wrong = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Without alpha the decoded picture is opaque, so the expected pixels get full alpha
            // too.
            uint32_t want = p.alpha ? pixels[i] : pixels[i] | 0xff000000u;
            if (back[i] != want) ++wrong;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(PngEncoderTest, FlatArtShrinksAndBadSizesGiveNothing) {
    // Two flat areas, 500 rows above and 220 below, stand in for simple artwork.
    std::vector<uint32_t> screen(1280 * 720, 0xff8ecae6u);
    for (int y = 500; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) screen[static_cast<size_t>(y * 1280 + x)] = 0xff7a5c50u;
    std::vector<uint8_t> png = encodePng({screen.data(), 1280, 720, 1280 * 4, false});
    // At three bytes a pixel the picture is 2,764,800 bytes; a fiftieth of that is 55,296.
    EXPECT_LT(png.size(), 1280u * 720u * 3u / 50u);

    // Bad input gives an empty vector: a width of zero, a pitch of 5116 bytes where a row needs
    // 5120, and null pixels.
    EXPECT_TRUE(encodePng({screen.data(), 0, 720, 1280 * 4, false}).empty());
    EXPECT_TRUE(encodePng({screen.data(), 1280, 720, 1279 * 4, false}).empty());
    EXPECT_TRUE(encodePng({nullptr, 4, 4, 16, false}).empty());
}
