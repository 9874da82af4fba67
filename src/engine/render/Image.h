// A CPU-side RGBA8 picture with straight alpha: what the vector painter draws into and the atlas packs.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Image {
  public:
    Image() = default;
    /// A transparent picture of `width` × `height` pixels (both clamped to at least 0).
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    /// Row-major RGBA bytes, 4 per pixel, top row first.
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

    /// The pixel at (x, y) as a colour 0..1; outside the picture: transparent.
    Color pixel(int x, int y) const;
    /// Replaces the pixel at (x, y); outside the picture nothing happens.
    void setPixel(int x, int y, Color c);
    /// Source-over of `c` with coverage `coverage` (0..1) onto the pixel at (x, y).
    void blend(int x, int y, Color c, float coverage);
    /// Multiplies the pixel's alpha by (1 − coverage): punches holes.
    void erase(int x, int y, float coverage);
    /// Copies `src` with its top-left corner at (x, y); pixels outside this picture are skipped.
    void blit(const Image& src, int x, int y);
    /// Gives fully transparent pixels the colour of their covered neighbours, `passes` pixels deep, so that
    /// linear filtering at an edge blends towards the shape's own colour instead of towards black.
    void bleedEdges(int passes);
    /// Fills a frame `border` pixels wide around the inside of the picture with copies of the nearest pixel
    /// inside it, so that a picture stretched far beyond its size keeps its edge colour and opacity.
    void extrude(int border);

  private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> bytes_;
};

}  // namespace engine
