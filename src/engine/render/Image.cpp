/*
 * Pixels live in one row-major byte array, four bytes each, so every access turns (x, y) into (y *
 * width + x) * 4. Single-pixel calls convert between those bytes and 0..1 floats, and blend is
 * built on pixel and setPixel. The whole-picture operations work on the bytes directly, which
 * avoids rounding when pixels are copied. Coordinates outside the picture are tolerated
 * throughout.
 */
#include "engine/render/Image.h"

#include <algorithm>

namespace engine {

namespace {
// Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

// The byte count uses the clamped members, so a negative size gives an empty array.
Image::Image(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

// Needs no bounds check: outside the picture, pixel returns transparent and setPixel drops the
// write. Dividing by the resulting alpha keeps colour straight, so over a transparent pixel the
// result is exactly c's colour with alpha sa.
void Image::blend(int x, int y, Color c, float coverage) {
    float sa = c.a * std::clamp(coverage, 0.0f, 1.0f);
    if (sa <= 0) return;
    Color d = pixel(x, y);
    float oa = sa + d.a * (1 - sa);
    if (oa <= 0) return;
    auto mix = [&](float s, float dc) { return (s * sa + dc * d.a * (1 - sa)) / oa; };
    setPixel(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), oa});
}

void Image::erase(int x, int y, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t& a = bytes_[(static_cast<size_t>(y) * width_ + x) * 4 + 3];
    // Only alpha changes; the colour bytes stay.
    a = toByte(a / 255.0f * (1 - std::clamp(coverage, 0.0f, 1.0f)));
}

void Image::blit(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height_; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < src.width_; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width_) continue;
            const uint8_t* s = &src.bytes_[(static_cast<size_t>(sy) * src.width_ + sx) * 4];
            std::copy(s, s + 4, &bytes_[(static_cast<size_t>(dy) * width_ + dx) * 4]);
        }
    }
}

void Image::bleedEdges(int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        // Reads come from bytes_ and writes go to the copy, so a pass spreads colour by exactly
        // one pixel whatever the scan order.
        std::vector<uint8_t> next = bytes_;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
                // Only a pixel with all four bytes zero is filled. Alpha stays 0 afterwards, so
                // the colour alone marks it as a source for the next pass.
                if (bytes_[i + 3] != 0 || (bytes_[i] | bytes_[i + 1] | bytes_[i + 2]) != 0) continue;
                int sum[3] = {0, 0, 0}, n = 0;
                for (int oy = -1; oy <= 1; ++oy) {
                    for (int ox = -1; ox <= 1; ++ox) {
                        int nx = x + ox, ny = y + oy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                        size_t j = (static_cast<size_t>(ny) * width_ + nx) * 4;
                        if (bytes_[j + 3] == 0 && (bytes_[j] | bytes_[j + 1] | bytes_[j + 2]) == 0) continue;
                        for (int k = 0; k < 3; ++k) sum[k] += bytes_[j + k];
                        ++n;
                    }
                }
                if (n == 0) continue;
                for (int k = 0; k < 3; ++k) next[i + k] = static_cast<uint8_t>(sum[k] / n);
            }
        }
        bytes_.swap(next);
    }
}

void Image::extrude(int border) {
    if (border <= 0 || width_ <= 2 * border || height_ <= 2 * border) return;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Inner pixels are never written, and they are the only sources, so copying in place
            // is order-independent. With width 10 and border 2, column 0 copies column 2 and
            // column 9 copies column 7.
            if (x >= border && x < width_ - border && y >= border && y < height_ - border) continue;
            int sx = std::clamp(x, border, width_ - 1 - border),
                sy = std::clamp(y, border, height_ - 1 - border);
            size_t from = (static_cast<size_t>(sy) * width_ + sx) * 4,
                   to = (static_cast<size_t>(y) * width_ + x) * 4;
            std::copy(&bytes_[from], &bytes_[from] + 4, &bytes_[to]);
        }
    }
}

}  // namespace engine
