// A quick PNG encoder for screenshots: one pass of the "Sub" row filter and a greedy LZ77 with deflate's
// fixed codes, in bands of rows on up to four threads. Flat vector art (long runs of one colour, gradients
// along one axis) shrinks to a few percent at a small fraction of the time a general encoder's default level
// takes; any PNG reader decodes it.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct PngPixels {
    /// Rows of 32-bit pixels in SDL's ARGB8888 layout (in memory B, G, R, A on little-endian machines).
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    /// Bytes from one row to the next (at least 4 × width).
    int pitch = 0;
    /// Keeps the alpha channel (RGBA); otherwise the picture is stored opaque as RGB.
    bool alpha = false;
};

/// The PNG file for `image`; empty when the size is not positive or the pitch too small.
std::vector<uint8_t> encodePng(const PngPixels& image);

}  // namespace engine
