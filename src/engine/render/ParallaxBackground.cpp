#include "engine/render/ParallaxBackground.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/content/TypeBuilder.h"
#include "engine/render/DrawBatch.h"

namespace engine {

namespace {

// A repeatable value in [0, 1) for feature `k` of a layer: outlines must not change from frame to frame.
float hash01(int seed, int k) {
    uint32_t h = static_cast<uint32_t>(seed) * 0x9E3779B1u ^ static_cast<uint32_t>(k) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

// Hill outlines are sampled this many times per wavelength: smooth at any zoom we use.
constexpr int kHillSamples = 16;

}  // namespace

float ParallaxLayer::heightAt(float s) const {
    float lambda = std::max(wavelength, 0.05f);
    float t = s / lambda;
    int k = static_cast<int>(std::floor(t));
    float f = t - static_cast<float>(k);
    switch (shape) {
        case Shape::HILLS: {
            float p1 = hash01(seed, 1) * 6.283f, p2 = hash01(seed, 2) * 6.283f;
            float v = 0.6f * std::sin(6.283f * t + p1) + 0.4f * std::sin(6.283f * t * 2.13f + p2);
            return amplitude * (0.5f + 0.5f * v);
        }
        case Shape::MOUNTAINS: {
            float peak = amplitude * (0.45f + 0.55f * hash01(seed, k));
            return peak * (1.0f - std::abs(2.0f * f - 1.0f));
        }
        case Shape::CITY:
            return amplitude * (0.3f + 0.7f * hash01(seed, k));
        case Shape::TREES: {
            float tree = amplitude * (0.55f + 0.45f * hash01(seed, k));
            float base = amplitude * 0.2f;
            return base + (tree - base) * (1.0f - std::abs(2.0f * f - 1.0f));
        }
    }
    return 0;
}

std::vector<Vec2> ParallaxLayer::outline(float from, float to) const {
    std::vector<Vec2> pts;
    float lambda = std::max(wavelength, 0.05f);
    int k0 = static_cast<int>(std::floor(from / lambda)), k1 = static_cast<int>(std::ceil(to / lambda));
    for (int k = k0; k <= k1; ++k) {
        float x = static_cast<float>(k) * lambda;
        switch (shape) {
            case Shape::HILLS:
                for (int i = 0; i < kHillSamples; ++i) {
                    float s = x + lambda * static_cast<float>(i) / kHillSamples;
                    pts.push_back({s, heightAt(s)});
                }
                break;
            case Shape::MOUNTAINS:
            case Shape::TREES:
                pts.push_back({x, heightAt(x + 1e-4f * lambda)});
                pts.push_back({x + 0.5f * lambda, heightAt(x + 0.5f * lambda)});
                break;
            case Shape::CITY: {
                // A flat roof across the building, with a gap of street between neighbours.
                float h = heightAt(x + 0.5f * lambda);
                float gap = lambda * 0.08f;
                pts.push_back({x, amplitude * 0.15f});
                pts.push_back({x + gap, amplitude * 0.15f});
                pts.push_back({x + gap, h});
                pts.push_back({x + lambda, h});
                break;
            }
        }
    }
    return pts;
}

void ParallaxBackground::draw(const RenderContext& ctx) {
    const CameraView& cam = ctx.camera;
    float sw = static_cast<float>(cam.screenWidth), sh = static_cast<float>(cam.screenHeight);
    if (sky)
        ctx.batch.mesh({{0, 0}, {sw, 0}, {sw, sh}, {0, sh}}, {skyTop, skyTop, skyBottom, skyBottom},
                       {0, 1, 2, 0, 2, 3});

    float ppu = cam.pixelsPerUnit();
    Vec2 centre{sw * 0.5f, sh * 0.5f};
    if (sun) {
        Vec2 c = centre + Vec2{sunPosition.x, -sunPosition.y} * ppu;
        // A soft halo of fading rings reads as glow without a blur pass.
        for (int i = 3; i >= 1; --i)
            ctx.batch.circle(c, sunRadius * ppu * (1.0f + 0.35f * static_cast<float>(i)),
                             sunColor.withAlpha(0.12f), 48);
        ctx.batch.circle(c, sunRadius * ppu, sunColor, 48);
    }

    // Each silhouette's outline in screen pixels, back to front.
    float halfWidth = cam.width() * 0.5f;
    std::vector<std::vector<Vec2>> outlines;
    outlines.reserve(layers.size());
    for (const ParallaxLayer& layer : layers) {
        float centreS = cam.position.x * layer.parallax;
        std::vector<Vec2> outline = layer.outline(centreS - halfWidth - 1, centreS + halfWidth + 1);
        for (Vec2& p : outline)
            p = {centre.x + (p.x - centreS) * ppu, centre.y - (layer.baseline + p.y) * ppu};
        outlines.push_back(std::move(outline));
    }
    for (size_t l = 0; l < layers.size(); ++l) {
        const ParallaxLayer& layer = layers[l];
        const std::vector<Vec2>& outline = outlines[l];
        // An opaque layer in front hides everything below the lowest point of its outline: the one behind
        // stops there (a pixel lower, so no seam shows) instead of filling down to the screen's foot.
        float bottom = sh;
        if (l + 1 < layers.size() && layers[l + 1].color.a >= 1.0f && !outlines[l + 1].empty()) {
            float deepest = 0;
            for (Vec2 p : outlines[l + 1]) deepest = std::max(deepest, p.y);
            bottom = std::min(sh, deepest + 1.0f);
        }
        std::vector<Vec2> pos;
        std::vector<Color> col;
        std::vector<int> idx;
        pos.reserve(outline.size() * 3);
        col.reserve(outline.size() * 3);
        // Each column between two outline points is a rectangle below the lower of its two tops and the
        // sloped part above it: rectangles fill as plain boxes, where a software rasterizer would otherwise
        // fill a box twice the size of every tall triangle. Whole pixels keep the boxes of neighbouring
        // columns flush.
        bottom = std::round(bottom);
        const int n = static_cast<int>(outline.size());
        for (Vec2 p : outline) {
            p.x = std::round(p.x);
            pos.insert(pos.end(), {p, {p.x, std::max(p.y, bottom)}, {p.x, p.y - 1.0f}});
            col.insert(col.end(), {layer.color, layer.color, layer.color.withAlpha(0)});
        }
        for (int i = 0; i + 1 < n; ++i) {
            int a = i * 3, b = a + 3;
            const Vec2 left = pos[static_cast<size_t>(a)], right = pos[static_cast<size_t>(b)];
            float lower = std::round(std::max(left.y, right.y));
            if (lower < bottom) {
                int c = static_cast<int>(pos.size());
                pos.insert(pos.end(), {{left.x, lower}, {right.x, lower}});
                col.insert(col.end(), {layer.color, layer.color});
                idx.insert(idx.end(), {c, c + 1, b + 1, c, b + 1, a + 1});
                // Above it the sloped top, down to the very corners of the rectangle so that no seam shows.
                idx.insert(idx.end(), {a, b, c + 1, a, c + 1, c});
            } else {
                idx.insert(idx.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
            idx.insert(idx.end(), {a + 2, b + 2, b, a + 2, b, a});
        }
        ctx.batch.mesh(pos, col, idx);
    }
}

void ParallaxBackground::registerType() {
    TypeBuilder<ParallaxBackground>("ParallaxBackground")
        .field("sky", &ParallaxBackground::sky)
        .field("skyTop", &ParallaxBackground::skyTop)
        .field("skyBottom", &ParallaxBackground::skyBottom)
        .field("sun", &ParallaxBackground::sun)
        .field("sunColor", &ParallaxBackground::sunColor)
        .field("sunPosition", &ParallaxBackground::sunPosition)
        .field("sunRadius", &ParallaxBackground::sunRadius)
        .customField("sortingOrder", [](ParallaxBackground& c, const Json& j,
                                        LoadContext& ctx) { readField(j, c.sortingOrder, ctx); })
        .customField("layers", [](ParallaxBackground& bg, const Json& j, LoadContext& ctx) {
            auto n = jsonArraySize(j, ctx);
            if (!n) return;
            bg.layers.clear();
            for (size_t i = 0; i < *n; ++i) {
                LoadContext::Scope at = ctx.at(i);
                const Json& item = j[i];
                if (!item.is_object()) {
                    ctx.error("expected a layer object");
                    continue;
                }
                ParallaxLayer layer;
                for (auto& [key, value] : item.items()) {
                    LoadContext::Scope field = ctx.at(key);
                    if (key == "shape") {
                        if (auto v = jsonEnum(
                                value, {{"HILLS", 0}, {"MOUNTAINS", 1}, {"CITY", 2}, {"TREES", 3}}, ctx))
                            layer.shape = static_cast<ParallaxLayer::Shape>(*v);
                    } else if (key == "color") {
                        readField(value, layer.color, ctx);
                    } else if (key == "parallax") {
                        readField(value, layer.parallax, ctx);
                    } else if (key == "baseline") {
                        readField(value, layer.baseline, ctx);
                    } else if (key == "amplitude") {
                        readField(value, layer.amplitude, ctx);
                    } else if (key == "wavelength") {
                        readField(value, layer.wavelength, ctx);
                    } else if (key == "seed") {
                        readField(value, layer.seed, ctx);
                    } else {
                        ctx.error(
                            "unknown layer field (expected shape, color, parallax, baseline, amplitude, "
                            "wavelength, seed)");
                    }
                }
                bg.layers.push_back(layer);
            }
        });
}

}  // namespace engine
