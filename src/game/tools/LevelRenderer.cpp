/*
 * Turns one level's course into a picture file, in two passes over the same scene. The first pass
 * assembles the scene without a renderer, only to measure how much world the course covers; scale
 * and picture size follow from that. The second assembles it again with the same seed onto a
 * software renderer, frames it with the camera, draws one frame and lays the diagram of legs,
 * nodes, markers and legend over it. Both passes must use the same level and seed, or the course
 * drawn would not fit the measured frame. Each engine lives in a scope of its own, and the drawing
 * one ends before its renderer is destroyed.
 */
#include "game/tools/LevelRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawBatch.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TextCache.h"
#include "game/course/MathParabola.h"
#include "game/flow/GameController.h"
#include "game/flow/SmoothCamera.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/tools/ToolEngine.h"

namespace game {

namespace {

using engine::Color;
using engine::Entity;
using engine::Vec2;
using engine::Vec3;
using ANIM = Node::ANIM_TYPE;
using ACTION = Node::ACTION_TYPE;

// Shared by measure and drawMarkers, so a tag added here both widens the frame and gets drawn.
// drawMarkers treats a tag it does not single out as an enemy facing left.
constexpr const char* kMarkerTags[] = {"EnemySpawnPos", "EnemySpawnPosRight", "BossSpawnPos"};
// Room around the path: below the lowest node for the ground, above the highest for the characters
// standing on it and the aim sweeps, in world units.
constexpr float kMarginBelow = 2.5f, kMarginAbove = 4.5f, kMarginSide = 2.0f;
// Height of the legend strip above the course, in pixels.
constexpr float kLegendHeight = 150;
// Radius of the drawn aim sweeps, in world units.
constexpr float kSweepRadius = 2.5f;

// The legend takes its colours from this function too, so legs and legend cannot disagree. There
// is no default case, which lets a compiler warn when an enumerator has no colour.
Color legColor(ANIM type) {
    switch (type) {
        case ANIM::JUMP:
            return Color::rgb(0xffb703);
        case ANIM::RUN:
            return Color::rgb(0xffffff);
        case ANIM::SLIDE:
            return Color::rgb(0x4cc9f0);
        case ANIM::FALL:
            return Color::rgb(0xadb5bd);
        case ANIM::IDLE:
            return Color::rgb(0x80ed99);
        case ANIM::JUMP360:
            return Color::rgb(0xf72585);
        case ANIM::ROLL360:
            return Color::rgb(0xffd60a);
        case ANIM::ROLL360BACKWARD:
            return Color::rgb(0xb388ff);
        case ANIM::JUMPLOOKDOWN:
            return Color::rgb(0xfb5607);
    }
    return {};
}

// Plain NONE nodes are white and have no legend entry; the other three actions do.
Color nodeColor(ACTION action) {
    switch (action) {
        case ACTION::NONE:
            return Color::rgb(0xffffff);
        case ACTION::START_SHOOT:
            return Color::rgb(0xef233c);
        case ACTION::END_SHOOT:
            return Color::rgb(0x3a86ff);
        case ACTION::WIN:
            return Color::rgb(0xffd700);
    }
    return {};
}

// Dark backing painted slightly larger under coloured shapes, so that they stand out against
// whatever the course shows behind them.
const Color kInk = Color::rgb(0x1b1f3b);
const Color kRepeat = Color::rgb(0xc77dff);
const Color kShooting = Color::rgb(0xef233c, 0.35f);

/// A fresh "MainGame" in a tool engine drawing onto `renderer`, with the stored level `level` read from a
/// store of its own; null when the scene does not load.
std::unique_ptr<engine::Engine> assemble(const std::vector<std::string>& roots, int level, uint64_t seed,
                                         SDL_Renderer* renderer) {
    // The caller's store is remembered here because the level is about to be written. The switch
    // to `scratch` must come before setCurrentLevel, or drawing a picture would overwrite the
    // player's own progress.
    engine::PreferenceStore& saved = engine::Prefs::store();
    engine::PreferenceStore scratch;
    engine::Prefs::use(&scratch);
    GameConstant::setCurrentLevel(level);
    auto eng = makeToolEngine({roots, seed, renderer});
    bool loaded = eng->loadSceneNow(std::string(GameController::kMainSceneName));
    // Put back before the result is looked at, so success and failure both leave the caller's
    // store in use and nothing points at the local `scratch` after the return.
    engine::Prefs::use(&saved);
    if (!loaded) return nullptr;
    // The ad network belongs to the game, not to a picture.
    for (Entity* e : eng->findAllWithTag("AdManager")) eng->destroy(e);
    return eng;
}

// Starts inside out so that the first point sets all four sides: adding (3, -1) gives minX = maxX
// = 3 and minY = maxY = -1. With no point added it stays inverted, which render avoids by refusing
// an empty node list.
struct Bounds {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    void add(Vec2 p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
};

// Only positions count: nodes, segment origins and spawn markers. A jump is measured by its end
// nodes, and its arc uses the room of kMarginAbove.
Bounds measure(engine::Engine& eng, const GameController& gc) {
    Bounds b;
    for (const auto& n : gc.nodeList) b.add(n->entity().position().xy());
    for (const auto& s : gc.nodeContainerObjecs) b.add(s->position().xy());
    for (const char* tag : kMarkerTags)
        for (Entity* m : eng.findAllWithTag(tag)) b.add(m->position().xy());
    // Applied once, after the last point. Even if all points coincide the box is 4 units wide and
    // 7 high, so render can divide by the width.
    b.minX -= kMarginSide, b.maxX += kMarginSide, b.minY -= kMarginBelow, b.maxY += kMarginAbove;
    return b;
}

/// Draws the overlay in screen pixels.
class Overlay {
  public:
    // The camera view is copied here, so the camera must already be in place; moving it later
    // would not move the overlay.
    Overlay(engine::Engine& eng, engine::RenderSystem& rs, const GameController& gc, int level)
        : eng_(eng),
          gc_(gc),
          level_(level),
          batch_(rs.renderer(), rs.atlas()),
          text_(rs.renderer()),
          view_(rs.cameraView()) {}

    // Painted back to front: nodes cover the ends of their legs, markers cover nodes, and the
    // legend covers everything. The flush comes last so that the whole overlay is on the target
    // before the picture is saved.
    void draw() {
        drawSeams();
        drawLegs();
        drawNodes();
        drawMarkers();
        drawLegend();
        batch_.flush();
    }

  private:
    Vec2 px(Vec3 world) const { return view_.toScreen(world.xy()); }
    Vec2 px(Vec2 world) const { return view_.toScreen(world); }

    // Draws the text at its texture's own size, unscaled, with the corners running clockwise from
    // the top left in screen pixels. Text that yields no texture is skipped.
    void label(const std::string& s, Vec2 topLeft, int size, Color color, bool bold = true) {
        const auto& entry = text_.get(s, size, bold);
        if (!entry.texture) return;
        float w = static_cast<float>(entry.width), h = static_cast<float>(entry.height);
        Vec2 corners[4] = {topLeft, topLeft + Vec2{w, 0}, topLeft + Vec2{w, h}, topLeft + Vec2{0, h}};
        batch_.texture(entry.texture, corners, color);
    }

    void drawSeams() {
        // World y grows upwards and screen y downwards, so the upper edge of the view is the
        // position plus half the height and becomes the smaller pixel value.
        float top = view_.toScreen({0, view_.position.y + view_.height / 2}).y;
        float bottom = view_.toScreen({0, view_.position.y - view_.height / 2}).y;
        for (const auto& segment : gc_.nodeContainerObjecs) {
            Vec2 origin = px(segment->position());
            // Dashes of 9 pixels with gaps of 9, the last one cut at the edge: from 0 to 40 they
            // cover 0-9, 18-27 and 36-40.
            for (float y = top; y < bottom; y += 18)
                batch_.polyline({{origin.x, y}, {origin.x, std::min(y + 9, bottom)}}, 2,
                                Color::rgb(0xffffff, 0.55f));
            // A square of 10 pixels centred on the segment's origin. The temporary array lives
            // until the end of this statement, so its pointer is good only during the call.
            batch_.rect(engine::Affine2{}, std::array<float, 4>{origin.x - 5, origin.y - 5, 10, 10}.data(),
                        Color::rgb(0x2ec27e));
            label(segment->name(), {origin.x + 8, bottom - 34}, 22, Color::rgb(0xffffff));
        }
    }

    /// Points of the leg from `a` to `b` in screen pixels: the arc of a jump, the line of anything else.
    std::vector<Vec2> legPoints(const Node& a, const Node& b) const {
        // The leg belongs to the node it leaves: `a` supplies both the animation type and the jump
        // force, `b` only the end position.
        Vec3 from = a.entity().position(), to = b.entity().position();
        if (!Node::isJump(a.animationType)) return {px(from), px(to)};
        std::vector<Vec2> points;
        // 33 points make 32 straight pieces, with both ends included: i = 0 gives 0, i = 16 gives
        // 0.5 and i = 32 gives exactly 1.
        for (int i = 0; i <= 32; ++i)
            points.push_back(px(MathParabola::Parabola(from, to, a.jumpForce, static_cast<float>(i) / 32)));
        return points;
    }

    void drawLegs() {
        const auto& nodes = gc_.nodeList;
        size_t n = nodes.size();
        // The last node alone decides whether the course loops. If it is a repeat node, the search
        // below is sure to find one, so `firstRepeat` is dereferenced only when it is valid.
        bool loops = n > 0 && nodes.back()->isRepeat;
        auto firstRepeat =
            std::find_if(nodes.begin(), nodes.end(), [](const auto& node) { return node->isRepeat; });
        // The node a leg leads to. With six nodes of which 3, 4 and 5 repeat, node 5 leads back to
        // node 3; without a repeat at the end, the last node leads nowhere and gets null.
        auto next = [&](size_t i) -> const Node* {
            if (i + 1 < n) return nodes[i + 1].get();
            return loops ? firstRepeat->get() : nullptr;
        };
        // Carried from node to node, and updated before the leg is drawn: the leg leaving a
        // START_SHOOT node already has the red band, the one leaving an END_SHOOT or NONE node
        // does not. WIN leaves the state as it was.
        bool shooting = false;
        for (size_t i = 0; i < n; ++i) {
            const Node& a = *nodes[i];
            if (a.actionType == ACTION::START_SHOOT) shooting = true;
            if (a.actionType == ACTION::NONE || a.actionType == ACTION::END_SHOOT) shooting = false;
            const Node* b = next(i);
            if (!b) break;
            std::vector<Vec2> points = legPoints(a, *b);
            // Three strokes from wide to narrow on the same points: the band shows 3.5 pixels on
            // each side of the ink, and the ink 1.5 pixels on each side of the leg's colour.
            if (shooting) batch_.polyline(points, 14, kShooting);
            batch_.polyline(points, 7, kInk);
            batch_.polyline(points, 4, legColor(a.animationType));
            if (a.actionType == ACTION::START_SHOOT) drawSweep(a, *b);
            if (i + 1 == n) drawArrow(points);  // the repeat loop closing
        }
    }

    // The direction comes from the last two points, so on an arc the arrow follows the end of the
    // curve. It needs at least two points, which legPoints provides for lines and arcs alike.
    void drawArrow(const std::vector<Vec2>& points) {
        Vec2 tip = points.back(), dir = (points.back() - points[points.size() - 2]).normalized();
        // Perpendicular to `dir`. For a tip at (100, 50) pointing right, the side is (0, 1) and
        // the two rear corners are (82, 59) and (82, 41).
        Vec2 side{-dir.y, dir.x};
        batch_.convex({tip, tip - dir * 18 + side * 9, tip - dir * 18 - side * 9}, kRepeat);
    }

    void drawSweep(const Node& at, const Node& toward) {
        const PlayerController* player = gc_.playerController.get();
        // The player's real aim pivot where there is one, otherwise a fixed offset, so the sweep
        // can be drawn without a player.
        Vec2 offset =
            player && player->aimRotation ? player->aimRotation->localPosition().xy() : Vec2{0.3f, 1.3f};
        // The sweep is mirrored when the next node lies to the left; equal x counts as right. With
        // an offset of 0.3 and a node at x = 10, the pivot is at 10.3 facing right and 9.7 facing
        // left.
        float facing = toward.entity().position().x >= at.entity().position().x ? 1.0f : -1.0f;
        Vec2 pivot = at.entity().position().xy() + Vec2{offset.x * facing, offset.y};
        std::vector<Vec2> fan = {px(pivot)};
        for (int i = 0; i <= 16; ++i) {
            // Works in either direction: from 60 to -20 degrees each step is -5, so i = 8 gives 20
            // and i = 16 gives -20. Facing is applied to the direction's x afterwards, not to the
            // angle.
            float deg = at.startDegree + (at.endDegree - at.startDegree) * static_cast<float>(i) / 16;
            Vec2 d = engine::directionFromDegrees(deg);
            fan.push_back(px(pivot + Vec2{d.x * facing, d.y} * kSweepRadius));
        }
        // The fan is convex only up to half a turn; drawn as slices from the pivot it is any width.
        for (size_t i = 1; i + 1 < fan.size(); ++i)
            batch_.convex({fan[0], fan[i], fan[i + 1]}, Color::rgb(0xef233c, 0.22f));
        // The edges take the colours of the START_SHOOT and END_SHOOT nodes: red where the sweep
        // begins, blue where it ends.
        batch_.polyline({fan[0], fan[1]}, 3, Color::rgb(0xef233c));
        batch_.polyline({fan[0], fan.back()}, 3, Color::rgb(0x3a86ff));
    }

    void drawNodes() {
        for (const auto& node : gc_.nodeList) {
            Vec2 p = px(node->entity().position());
            // The largest circle goes first, so the smaller ones leave a repeat ring 4 pixels wide
            // and an ink rim of 2.
            if (node->isRepeat) batch_.circle(p, 12, kRepeat);
            batch_.circle(p, 8, kInk);
            batch_.circle(p, 6, nodeColor(node->actionType));
        }
        // Drawn after the nodes, so the player's dot stays visible when it stands on one.
        if (const PlayerController* player = gc_.playerController.get()) {
            Vec2 p = px(player->entity().position());
            batch_.circle(p, 10, kInk);
            batch_.circle(p, 7, Color::rgb(0x2ec27e));
        }
    }

    void drawMarkers() {
        for (const char* tag : kMarkerTags) {
            for (Entity* m : eng_.findAllWithTag(tag)) {
                Vec2 p = px(m->position());
                std::string t = tag;
                // A diamond reaching from 34 pixels above the spawn point to 2 below it, since
                // negative y is up on screen; the smaller purple one on top leaves the ink as its
                // outline.
                if (t == "BossSpawnPos") {
                    batch_.convex({p + Vec2{0, -34}, p + Vec2{16, -16}, p + Vec2{0, 2}, p + Vec2{-16, -16}},
                                  kInk);
                    batch_.convex({p + Vec2{0, -30}, p + Vec2{12, -16}, p + Vec2{0, -2}, p + Vec2{-12, -16}},
                                  Color::rgb(0x9d4edd));
                } else {
                    // Mirrors one triangle for both facings: its tip lies 14 pixels to the right
                    // of the point for 1 and 14 to the left for -1.
                    float dir = t == "EnemySpawnPosRight" ? 1.0f : -1.0f;
                    Color c = dir > 0 ? Color::rgb(0xff8c42) : Color::rgb(0xef476f);
                    batch_.convex(
                        {p + Vec2{14 * dir, -14}, p + Vec2{-10 * dir, -26}, p + Vec2{-10 * dir, -2}}, kInk);
                    batch_.convex({p + Vec2{10 * dir, -14}, p + Vec2{-7 * dir, -23}, p + Vec2{-7 * dir, -5}},
                                  c);
                }
            }
        }
    }

    void drawLegend() {
        struct Entry {
            Color color;
            const char* text;
            bool dot;
        };
        // The entries that use literal colours repeat those in drawMarkers, drawNodes and
        // drawSeams, so a change there must be made here as well.
        const Entry entries[] = {
            {legColor(ANIM::RUN), "RUN", false},
            {legColor(ANIM::SLIDE), "SLIDE", false},
            {legColor(ANIM::FALL), "FALL", false},
            {legColor(ANIM::IDLE), "IDLE", false},
            {legColor(ANIM::JUMP), "JUMP", false},
            {legColor(ANIM::JUMP360), "JUMP360", false},
            {legColor(ANIM::ROLL360), "ROLL360", false},
            {legColor(ANIM::ROLL360BACKWARD), "ROLL360BACKWARD", false},
            {legColor(ANIM::JUMPLOOKDOWN), "JUMPLOOKDOWN", false},
            {nodeColor(ACTION::START_SHOOT), "START_SHOOT", true},
            {nodeColor(ACTION::END_SHOOT), "END_SHOOT", true},
            {nodeColor(ACTION::WIN), "WIN", true},
            {kRepeat, "repeat", true},
            {Color::rgb(0xef476f), "enemy", true},
            {Color::rgb(0xff8c42), "enemy facing right", true},
            {Color::rgb(0x9d4edd), "boss", true},
            {Color::rgb(0x2ec27e), "player, seam", true},
        };
        // The index counts from zero, hence the 1 added in the title. The title gives both the
        // level asked for and the one the controller plays, as the two can differ.
        int world = GameController::worldIndex(gc_.currentLevel);
        std::string title = "Level " + std::to_string(level_) + " (plays " +
                            std::to_string(gc_.currentLevel) + "), world " + std::to_string(world + 1) +
                            (GameController::isBossLevel(gc_.currentLevel) ? ", boss level" : "") + ", " +
                            std::to_string(gc_.nodeList.size()) + " nodes";
        // The 17 entries fill four rows of five columns, starting at y = 46, 70, 94 and 118, and
        // the box ends at 142. Three more entries fit; a fifth row would need a higher
        // kLegendHeight.
        constexpr size_t kColumns = 5;
        float box[4] = {8, 8, 12 + kColumns * 220, kLegendHeight - 16};
        batch_.rect(engine::Affine2{}, box, Color::rgb(0x1b1f3b, 0.8f));
        label(title, {20, 14}, 22, Color::rgb(0xffffff));
        for (size_t i = 0; i < std::size(entries); ++i) {
            // Entry 7 goes to column 2, row 1, at (460, 70). The row depends on the integer
            // division being done before the cast.
            Vec2 at{20 + static_cast<float>(i % kColumns) * 220, 46 + static_cast<float>(i / kColumns) * 24};
            if (entries[i].dot)
                batch_.circle(at + Vec2{12, 10}, 8, entries[i].color);
            else
                batch_.polyline({at + Vec2{0, 10}, at + Vec2{26, 10}}, 5, entries[i].color);
            label(entries[i].text, at + Vec2{34, -1}, 18, Color::rgb(0xffffff), false);
        }
    }

    // Engine and controller are only borrowed, so an Overlay must not outlive the engine it was
    // made from.
    engine::Engine& eng_;
    const GameController& gc_;
    int level_;
    engine::DrawBatch batch_;
    engine::TextCache text_;
    engine::CameraView view_;
};

}  // namespace

bool LevelRenderer::render(const std::vector<std::string>& roots, int level, const std::string& outPath,
                           uint64_t seed) {
    Bounds bounds;
    {
        // This engine ends with its block, before the second is built; only `bounds` is carried
        // over.
        auto measuring = assemble(roots, level, seed, nullptr);
        GameController* gc = measuring ? GameController::of(*measuring) : nullptr;
        // One check for three cases: the scene did not load, it has no controller, or the course
        // has no nodes.
        if (!gc || gc->nodeList.empty()) {
            engine::Log::error("render-level: level " + std::to_string(level) + " has no course to draw");
            return false;
        }
        bounds = measure(*measuring, *gc);
    }
    float width = bounds.maxX - bounds.minX;
    // Scales down from kPixelsPerUnit only when the course would come out wider than kMaxWidth;
    // the same scale then applies to the height.
    float ppu = std::min(kPixelsPerUnit, static_cast<float>(kMaxWidth) / width);
    // The legend's height is in pixels and the bounds are in world units: at 50 pixels per unit,
    // 150 pixels add 3 units on top. It needs the final scale and must come before the height is
    // taken.
    bounds.maxY += kLegendHeight / ppu;
    float height = bounds.maxY - bounds.minY;
    int w = static_cast<int>(std::ceil(width * ppu)), h = static_cast<int>(std::ceil(height * ppu));

    // The renderer is made only if the surface exists, so one check below covers both failures,
    // and the surface is released when only the renderer failed.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        engine::Log::error(std::string("render-level: cannot make a ") + std::to_string(w) + "x" +
                           std::to_string(h) + " picture: " + SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return false;
    }
    // Stays false unless the picture is really written, so a failed load or a missing camera also
    // returns false after the cleanup below.
    bool ok = false;
    {
        // The same seed assembles the same course again, now drawn.
        auto eng = assemble(roots, level, seed, renderer);
        GameController* gc = eng ? GameController::of(*eng) : nullptr;
        if (gc && gc->mainCamera) {
            Entity& camera = gc->mainCamera->entity();
            camera.setPosition(
                {(bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2, SmoothCamera::kDepth});
            // The view is as high as the bounds and the picture has their proportions, so the
            // whole course and the legend strip fit the frame.
            if (auto* c = camera.get<engine::Camera>()) c->height = height;
            auto& rs = eng->system<engine::RenderSystem>();
            // Without a present, the frame drawn by the step stays on the target for the overlay
            // and the screenshot to build on.
            rs.setPresent(false);
            eng->step(0);  // poses the skeletons and draws the course
            // Made after the step and gone at the end of the statement, so its textures are
            // released while the renderer still exists.
            Overlay(*eng, rs, *gc, level).draw();
            ok = engine::saveScreenshot(renderer, outPath);
        } else {
            engine::Log::error("render-level: the scene has no camera to draw the course with");
        }
    }
    // Every path after the renderer was made ends here, with the engine already gone. The renderer
    // goes before the surface it draws into.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace game
