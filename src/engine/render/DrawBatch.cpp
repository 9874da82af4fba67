/*
 * Turns sprites, shapes, lines and label quads into indexed triangles in screen pixels and passes
 * them to SDL in batches. A draw method first drops what cannot be seen, then names its texture
 * through `use()`, then appends vertices and indices. A change of texture or blending flushes the
 * batch, because one geometry call has one texture and one blend mode. Flushing empties both
 * vectors, so the base index must be read after `use()`. The last batch reaches the renderer only
 * when the caller calls `flush()`.
 */
#include "engine/render/DrawBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SpriteAtlas.h"

namespace engine {

namespace {

// Width in screen pixels of the transparent rim that softens the edges of lines and solid shapes:
// SDL's geometry has no antialiasing of its own.
constexpr float kFeather = 1.0f;

SDL_Vertex vertex(Vec2 p, SDL_Color c, Vec2 uv) { return {{p.x, p.y}, c, {uv.x, uv.y}}; }

// Area of the triangle inside the rectangle [0, w] × [0, h]: the triangle clipped against each edge in turn.
double clippedArea(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, float w, float h) {
    // Each pass keeps the corners inside one edge and adds a point where a side crosses it. With a
    // 10 × 10 rectangle, the triangle (-2,0), (2,0), (2,4) becomes (0,0), (2,0), (2,4), (0,2) in
    // the first pass, so 6 of its 8 pixels count. A triangle wholly outside ends as an empty
    // polygon with area 0.
    std::vector<SDL_FPoint> poly{a, b, c}, next;
    auto clip = [&](auto inside, auto cross) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            SDL_FPoint p = poly[i], q = poly[(i + 1) % poly.size()];
            if (inside(p)) next.push_back(p);
            if (inside(p) != inside(q)) next.push_back(cross(p, q));
        }
        poly.swap(next);
    };
    // The division is by a non-zero distance: a crossing is computed only when p and q lie on
    // different sides of the edge, so their x values differ (and likewise their y values in
    // `atY`).
    auto atX = [](SDL_FPoint p, SDL_FPoint q, float x) {
        return SDL_FPoint{x, p.y + (x - p.x) / (q.x - p.x) * (q.y - p.y)};
    };
    auto atY = [](SDL_FPoint p, SDL_FPoint q, float y) {
        return SDL_FPoint{p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x), y};
    };
    clip([](SDL_FPoint p) { return p.x >= 0; }, [&](SDL_FPoint p, SDL_FPoint q) { return atX(p, q, 0); });
    clip([&](SDL_FPoint p) { return p.x <= w; }, [&](SDL_FPoint p, SDL_FPoint q) { return atX(p, q, w); });
    clip([](SDL_FPoint p) { return p.y >= 0; }, [&](SDL_FPoint p, SDL_FPoint q) { return atY(p, q, 0); });
    clip([&](SDL_FPoint p) { return p.y <= h; }, [&](SDL_FPoint p, SDL_FPoint q) { return atY(p, q, h); });
    // Shoelace sum, which is twice the signed area; the sign depends on the winding, so it is
    // dropped at the end.
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        SDL_FPoint p = poly[i], q = poly[(i + 1) % poly.size()];
        twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::abs(twice) / 2;
}

// Turns the page coordinates `uv` of an upright quad (top-left first, clockwise) into those of `own`, which
// holds part of the page: true when SDL's software renderer then copies the very pixels it would copy from
// the page. It takes the rectangle from the top-left and bottom-right coordinates times the texture's size,
// truncated; a power-of-two texture gives back exactly the whole pixels it is handed.
bool ownRect(const SpriteAtlas::OpaqueTexture& own, Vec2 uv[4]) {
    // Worked example: on a 1024-pixel page, u from 100/1024 to 150/1024 gives x = 100 and w = 50.
    // In an own texture 64 wide that starts at page x 100, this becomes u from 0 to 50/64.
    auto pw = static_cast<float>(own.pageWidth), ph = static_cast<float>(own.pageHeight);
    int x = static_cast<int>(uv[0].x * pw), y = static_cast<int>(uv[0].y * ph);
    int w = static_cast<int>(uv[2].x * pw - static_cast<float>(x)),
        h = static_cast<int>(uv[2].y * ph - static_cast<float>(y));
    // A rectangle that is empty or reaches beyond the part held here is refused before `uv` is
    // changed, so the caller can still draw it from the page.
    if (w < 1 || h < 1 || x < own.x || y < own.y || x + w > own.x + own.used[0] ||
        y + h > own.y + own.used[1])
        return false;
    auto tw = static_cast<float>(own.width), th = static_cast<float>(own.height);
    float u0 = static_cast<float>(x - own.x) / tw, u1 = static_cast<float>(x - own.x + w) / tw;
    float v0 = static_cast<float>(y - own.y) / th, v1 = static_cast<float>(y - own.y + h) / th;
    uv[0] = {u0, v0}, uv[1] = {u1, v0}, uv[2] = {u1, v1}, uv[3] = {u0, v1};
    return true;
}

}  // namespace

SDL_Color toSdlColor(Color c) {
    // Clamping comes first so that the cast stays within a byte; adding 0.5 rounds to the nearest
    // value, so 0.5 becomes 128 and 1 stays 255.
    auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

DrawBatch::DrawBatch(SDL_Renderer* renderer, const SpriteAtlas& atlas) : renderer_(renderer), atlas_(atlas) {
    // Room for 1024 quads at four vertices and six indices each; clearing the vectors keeps this
    // capacity between batches.
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

// Compares only the bounding box, so a slanted shape near a corner may be kept although none of it
// shows, but nothing visible is dropped. An empty list counts as outside, which also keeps
// `points[0]` from being read.
bool DrawBatch::outside(const Vec2* points, size_t count, float margin) const {
    if (count == 0) return true;
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (size_t i = 1; i < count; ++i) {
        x0 = std::min(x0, points[i].x), x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y), y1 = std::max(y1, points[i].y);
    }
    return x1 + margin < 0 || y1 + margin < 0 || x0 - margin > viewWidth_ || y0 - margin > viewHeight_;
}

void DrawBatch::use(SDL_Texture* texture) {
    if (texture != current_) {
        // The flush must come before the assignment, since the collected triangles are drawn with
        // the old `current_`. A null texture stands for untextured geometry and forms batches of
        // its own.
        flush();
        current_ = texture;
    }
}

void DrawBatch::setBlending(bool on) {
    if (on == blending_) return;
    // What was collected so far still needs the old mode, which `flush()` reads from `blending_`.
    flush();
    blending_ = on;
}

void DrawBatch::flush() {
    if (!indices_.empty()) {
        // SDL takes the blend mode from the texture when there is one and from the renderer's draw
        // state otherwise, so the mode is set in one of two places.
        if (!blending_) {
            if (current_)
                SDL_SetTextureBlendMode(current_, SDL_BLENDMODE_NONE);
            else
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        }
        SDL_RenderGeometry(renderer_, current_, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
        // Blended flushes set no mode themselves, so the texture or renderer has to be returned to
        // blending here; otherwise later draws with it would overwrite what lies beneath.
        if (!blending_) {
            if (current_)
                SDL_SetTextureBlendMode(current_, SDL_BLENDMODE_BLEND);
            else
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        ++drawCalls_;
        triangles_ += static_cast<long long>(indices_.size() / 3);
        if (measureCoverage_)
            for (size_t i = 0; i + 2 < indices_.size(); i += 3)
                covered_ += clippedArea(vertices_[static_cast<size_t>(indices_[i])].position,
                                        vertices_[static_cast<size_t>(indices_[i + 1])].position,
                                        vertices_[static_cast<size_t>(indices_[i + 2])].position, viewWidth_,
                                        viewHeight_);
    }
    // Vertices are cleared even when there were no indices: a mesh whose indices were all rejected
    // leaves vertices that nothing refers to.
    vertices_.clear();
    indices_.clear();
}

void DrawBatch::quad(SDL_Texture* texture, const Vec2 p[4], const Vec2 uv[4], SDL_Color c) {
    // Invisible quads leave before `use()`, so they do not break up the running batch.
    if (c.a == 0 || outside(p, 4, 0)) return;
    use(texture);
    int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back(vertex(p[i], c, uv[i]));
    // Two triangles that share the diagonal from corner 0 to corner 2.
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

// Splits the rectangle into one cell or nine, cuts each cell to the filled part, and moves the
// texture coordinates along with the cut edges so that the picture is cropped, not squeezed. A
// negative width or height is accepted; only zero draws nothing.
void DrawBatch::sprite(const Sprite& s, const Affine2& toScreen, const float r[4], Color tint,
                       SpriteFill fill, float borderScale) {
    float amount = clamp01(fill.amount);
    if (amount <= 0 || r[2] == 0 || r[3] == 0) return;
    float x0 = r[0], x1 = r[0] + r[2], y0 = r[1], y1 = r[1] + r[3];
    // Size of the atlas page in pixels, recovered from the sprite: 64 pixels spanning 0.0625 of
    // the page give 1024. It converts the slice borders into texture coordinates below.
    float texW = static_cast<float>(s.width) / (s.u1 - s.u0 > 0 ? s.u1 - s.u0 : 1);
    float texH = static_cast<float>(s.height) / (s.v1 - s.v0 > 0 ? s.v1 - s.v0 : 1);

    // Columns and rows of the nine cells (one cell when the sprite is not sliced), y up.
    float L = s.slice[0] * borderScale, T = s.slice[1] * borderScale, R = s.slice[2] * borderScale,
          B = s.slice[3] * borderScale;
    float w = std::abs(r[2]), h = std::abs(r[3]);
    // Borders wider than the rectangle shrink in proportion until they just fit: left 20 and right
    // 40 in a width of 30 become 10 and 20, and the middle column vanishes.
    if (L + R > w && L + R > 0) {
        float k = w / (L + R);
        L *= k, R *= k;
    }
    if (T + B > h && T + B > 0) {
        float k = h / (T + B);
        T *= k, B *= k;
    }
    float xs[4] = {x0, x0 + L, x1 - R, x1};
    float us[4] = {s.u0, s.u0 + s.slice[0] / texW, s.u1 - s.slice[2] / texW, s.u1};
    float ys[4] = {y0, y0 + B, y1 - T, y1};
    // Runs from v1 to v0 because local y points up while v grows downwards, so the bottom row
    // comes first.
    float vs[4] = {s.v1, s.v1 - s.slice[3] / texH, s.v0 + s.slice[1] / texH, s.v0};

    // The filled part in local units. For x = 10, width 100 and amount 0.25, LeftToRight keeps 10
    // to 35 and RightToLeft keeps 85 to 110.
    float cx0 = x0, cx1 = x1, cy0 = y0, cy1 = y1;
    switch (fill.direction) {
        case SpriteFill::Direction::LeftToRight:
            cx1 = x0 + (x1 - x0) * amount;
            break;
        case SpriteFill::Direction::RightToLeft:
            cx0 = x1 - (x1 - x0) * amount;
            break;
        case SpriteFill::Direction::BottomToTop:
            cy1 = y0 + (y1 - y0) * amount;
            break;
        case SpriteFill::Direction::TopToBottom:
            cy0 = y1 - (y1 - y0) * amount;
            break;
    }
    // With a negative width or height the ends come out reversed, and the cell clipping below
    // needs the lower one first.
    if (cx0 > cx1) std::swap(cx0, cx1);
    if (cy0 > cy1) std::swap(cy0, cy1);

    SDL_Texture* tex = atlas_.texture(s.page);
    // Unblended, a whole opaque picture drawn upright comes from its own texture in the screen's format where
    // it has one (see SpriteAtlas::setOpaqueFormat): the same pixels, stretched straight onto the screen.
    bool upright =
        toScreen.a > 0 && toScreen.b == 0 && toScreen.c == 0 && toScreen.d < 0 && r[2] > 0 && r[3] > 0;
    const SpriteAtlas::OpaqueTexture* own =
        !blending_ && amount >= 1 && !s.sliced() && upright ? atlas_.opaqueTexture(s) : nullptr;
    SDL_Color c = toSdlColor(tint);
    // Without rotation the cell edges are put on whole pixels: neighbouring cells then meet exactly,
    // also where SDL's software renderer draws each cell as a blit with rounded edges.
    bool axisAligned = toScreen.b == 0 && toScreen.c == 0 && s.sliced();
    auto snap = [&](Vec2 p) { return axisAligned ? Vec2{std::round(p.x), std::round(p.y)} : p; };
    int cols = s.sliced() ? 3 : 1, rows = s.sliced() ? 3 : 1;
    for (int iy = 0; iy < rows; ++iy) {
        for (int ix = 0; ix < cols; ++ix) {
            // An unsliced sprite is a single cell from the first to the last entry of the arrays,
            // skipping the inner borders.
            int ax = s.sliced() ? ix : 0, bx = s.sliced() ? ix + 1 : 3;
            int ay = s.sliced() ? iy : 0, by = s.sliced() ? iy + 1 : 3;
            float ex0 = xs[ax], ex1 = xs[bx], ey0 = ys[ay], ey1 = ys[by];
            float lo_x = std::max(std::min(ex0, ex1), cx0), hi_x = std::min(std::max(ex0, ex1), cx1);
            float lo_y = std::max(std::min(ey0, ey1), cy0), hi_y = std::min(std::max(ey0, ey1), cy1);
            // Drops cells that the fill cuts away entirely and cells with no size, such as those
            // of a zero border.
            if (lo_x >= hi_x || lo_y >= hi_y) continue;
            // Interpolates along the uncut cell: if it spans x 0 to 40 with u 0.2 to 0.4, a cut at
            // 30 gives u 0.35.
            auto u = [&](float x) {
                return ex1 == ex0 ? us[ax] : us[ax] + (us[bx] - us[ax]) * (x - ex0) / (ex1 - ex0);
            };
            auto v = [&](float y) {
                return ey1 == ey0 ? vs[ay] : vs[ay] + (vs[by] - vs[ay]) * (y - ey0) / (ey1 - ey0);
            };
            // Starts with the high y because that is the top on an upright screen; this gives the
            // top-left-first, clockwise order that `ownRect` relies on.
            Vec2 p[4] = {snap(toScreen.apply({lo_x, hi_y})), snap(toScreen.apply({hi_x, hi_y})),
                         snap(toScreen.apply({hi_x, lo_y})), snap(toScreen.apply({lo_x, lo_y}))};
            Vec2 uv[4] = {{u(lo_x), v(hi_y)}, {u(hi_x), v(hi_y)}, {u(hi_x), v(lo_y)}, {u(lo_x), v(lo_y)}};
            if (own && ownRect(*own, uv)) {
                quad(own->texture, p, uv, c);
                continue;
            }
            quad(tex, p, uv, c);
        }
    }
}

void DrawBatch::rect(const Affine2& toScreen, const float r[4], Color color) {
    const Vec2 uv{0, 0};  // untextured
    // All four corners are transformed one by one, so a rotated or skewed mapping works too.
    Vec2 p[4] = {toScreen.apply({r[0], r[1] + r[3]}), toScreen.apply({r[0] + r[2], r[1] + r[3]}),
                 toScreen.apply({r[0] + r[2], r[1]}), toScreen.apply({r[0], r[1]})};
    Vec2 uvs[4] = {uv, uv, uv, uv};
    quad(nullptr, p, uvs, toSdlColor(color));
}

// Lays four vertices across the line at each point (clear, solid, solid, clear) and joins
// neighbouring points with three strips: a fading rim, the solid core and the other rim.
void DrawBatch::polyline(const std::vector<Vec2>& pts, float width, Color color) {
    // Drop repeated points: they have no direction and would produce degenerate joins.
    std::vector<Vec2> p;
    p.reserve(pts.size());
    // Measured from the last point kept, not the last one given, so a series of tiny steps still
    // adds a point once it has moved more than 0.001 pixels.
    for (Vec2 q : pts)
        if (p.empty() || (q - p.back()).lengthSquared() > 1e-6f) p.push_back(q);
    if (p.size() < 2 || width <= 0 || color.a <= 0 || outside(p.data(), p.size(), width * 2 + kFeather))
        return;
    use(nullptr);
    const Vec2 uv{0, 0};  // untextured
    SDL_Color solid = toSdlColor(color), clear = toSdlColor(color.withAlpha(0));
    float half = width * 0.5f;
    int base = static_cast<int>(vertices_.size());
    for (size_t i = 0; i < p.size(); ++i) {
        // An end point has one neighbour only and uses that segment's direction on both sides, so
        // the line ends in a straight cut.
        Vec2 dirIn = i > 0 ? (p[i] - p[i - 1]).normalized() : (p[1] - p[0]).normalized();
        Vec2 dirOut = i + 1 < p.size() ? (p[i + 1] - p[i]).normalized() : dirIn;
        Vec2 nIn{-dirIn.y, dirIn.x}, nOut{-dirOut.y, dirOut.x};
        Vec2 miter = (nIn + nOut).normalized();
        // Dividing by this cosine keeps the width constant through a bend. At a right angle it is
        // 0.707, so the corner lies 1.41 times the half width from the point.
        float cosHalf = dot(miter, nIn);
        // A mitre longer than twice the width is cut back; at a full reversal the line simply turns.
        float len = cosHalf > 0.25f ? 1.0f / cosHalf : 4.0f;
        if (miter.lengthSquared() == 0) miter = nIn, len = 1;
        Vec2 m = miter * len;
        vertices_.push_back(vertex(p[i] + m * (half + kFeather), clear, uv));
        vertices_.push_back(vertex(p[i] + m * half, solid, uv));
        vertices_.push_back(vertex(p[i] - m * half, solid, uv));
        vertices_.push_back(vertex(p[i] - m * (half + kFeather), clear, uv));
    }
    // Point i owns vertices base + 4i to base + 4i + 3. With base 0, the first strip of the first
    // segment is 0, 4, 5 and 0, 5, 1. Segments share the vertices at a joint, so they meet without
    // a gap.
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        int a = base + static_cast<int>(i) * 4, b = a + 4;
        for (int k = 0; k < 3; ++k) {
            int q[6] = {a + k, b + k, b + k + 1, a + k, b + k + 1, a + k + 1};
            indices_.insert(indices_.end(), q, q + 6);
        }
    }
}

// Fills the polygon at full colour and adds a fading rim outside its edges, so the drawn shape is
// slightly larger than the given one.
void DrawBatch::convex(const std::vector<Vec2>& pts, Color color) {
    if (pts.size() < 3 || color.a <= 0 || outside(pts.data(), pts.size(), 4 * kFeather)) return;
    use(nullptr);
    const Vec2 uv{0, 0};  // untextured
    SDL_Color solid = toSdlColor(color), clear = toSdlColor(color.withAlpha(0));
    // Only the sign matters: it tells which way the points run, and `outward` then turns the edge
    // normals away from the inside for either order.
    float area = 0;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) area += cross(pts[j], pts[i]);
    float outward = area > 0 ? 1.0f : -1.0f;
    int n = static_cast<int>(pts.size());
    int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < n; ++i) {
        Vec2 prev = pts[static_cast<size_t>((i + n - 1) % n)], cur = pts[static_cast<size_t>(i)],
             next = pts[static_cast<size_t>((i + 1) % n)];
        Vec2 e0 = (cur - prev).normalized(), e1 = (next - cur).normalized();
        Vec2 n0 = Vec2{e0.y, -e0.x} * outward, n1 = Vec2{e1.y, -e1.x} * outward;
        Vec2 m = (n0 + n1).normalized();
        float c = dot(m, n0);
        // Moves the rim corner far enough to keep the rim one feather wide along both edges: 1.41
        // pixels at a right angle, and at most 4 at a sharp tip.
        float len = c > 0.25f ? kFeather / c : kFeather * 4;
        vertices_.push_back(vertex(cur, solid, uv));
        vertices_.push_back(vertex(cur + m * len, clear, uv));
    }
    // Solid corners have even offsets from the base and rim corners odd ones, hence the steps of
    // two. Four points give the fan 0, 2, 4 and 0, 4, 6.
    for (int i = 1; i + 1 < n; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + 2 * i);
        indices_.push_back(base + 2 * (i + 1));
    }
    // The remainder joins the last point to the first, closing the rim.
    for (int i = 0; i < n; ++i) {
        int a = base + 2 * i, b = base + 2 * ((i + 1) % n);
        int q[6] = {a, b, b + 1, a, b + 1, a + 1};
        indices_.insert(indices_.end(), q, q + 6);
    }
}

void DrawBatch::circle(Vec2 center, float radius, Color color, int segments) {
    // From this radius in pixels the disc picture, stretched at most 4:1 down, keeps a clean edge; its rim
    // then fades over a pixel or two like the feather of polygons.
    constexpr float kDiscFrom = 16.0f;
    // A large disc costs two triangles here, where 32 segments would take 94 (30 for the fan and
    // 64 for the rim); `segments` has no effect on this path.
    if (radius >= kDiscFrom) {
        const Sprite& d = atlas_.disc();
        Vec2 p[4] = {center + Vec2{-radius, -radius}, center + Vec2{radius, -radius},
                     center + Vec2{radius, radius}, center + Vec2{-radius, radius}};
        Vec2 uv[4] = {{d.u0, d.v0}, {d.u1, d.v0}, {d.u1, d.v1}, {d.u0, d.v1}};
        quad(atlas_.texture(d.page), p, uv, toSdlColor(color));
        return;
    }
    std::vector<Vec2> pts;
    segments = std::max(segments, 6);
    pts.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i)
        pts.push_back(center +
                      directionFromDegrees(360.0f * static_cast<float>(i) / static_cast<float>(segments)) *
                          radius);
    convex(pts, color);
}

void DrawBatch::mesh(const std::vector<Vec2>& positions, const std::vector<Color>& colors,
                     const std::vector<int>& indices) {
    // `colors` is read at each position's index, so lists of different lengths are refused as a
    // whole.
    if (positions.size() != colors.size() || outside(positions.data(), positions.size(), 0)) return;
    use(nullptr);
    const Vec2 uv{0, 0};  // untextured
    int base = static_cast<int>(vertices_.size());
    for (size_t i = 0; i < positions.size(); ++i)
        vertices_.push_back(vertex(positions[i], toSdlColor(colors[i]), uv));
    auto n = static_cast<int>(positions.size());
    // Indices count from this mesh's own first vertex; the range check keeps them from reaching
    // vertices of other draws in the batch.
    for (int i : indices)
        if (i >= 0 && i < n) indices_.push_back(base + i);
    // A stray index would leave a partial triangle; drop the tail so the batch stays whole triangles.
    indices_.resize(indices_.size() - indices_.size() % 3);
}

// Only the pointer is kept until the batch is flushed, so the texture must not be destroyed before
// then.
void DrawBatch::texture(SDL_Texture* texture, const Vec2 corners[4], Color tint) {
    Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad(texture, corners, uv, toSdlColor(tint));
}

}  // namespace engine
