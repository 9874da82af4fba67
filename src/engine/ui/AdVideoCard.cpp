#include "engine/ui/AdVideoCard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/DrawBatch.h"
#include "engine/services/Services.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// The game's flat look on a dark ground: a deep navy screen, a slightly lighter card with a rim, one blue
// accent for the time left and the red of the game's close buttons.
constexpr Color kBackdrop = Color::rgb(0x0e1124);
constexpr Color kCardFill = Color::rgb(0x1d2244);
constexpr Color kCardRim = Color::rgb(0x343b6e);
constexpr Color kTrack = Color::rgb(0x2c3262);
constexpr Color kAccent = Color::rgb(0x4f9dff);
constexpr Color kText = Color::rgb(0xffffff);
constexpr Color kSoftText = Color::rgb(0xa3a9d6);
constexpr Color kCloseFill = Color::rgb(0xe4506a);
constexpr Color kInk = Color::rgb(0x2b2d42);

// The card and its parts in canvas units (1280×720 reference, centre origin, y up).
constexpr float kCardWidth = 880, kCardHeight = 500, kCardRadius = 36, kRimWidth = 6;
constexpr float kRingRadius = 128, kRingWidth = 16;
// Segments per quarter circle of a rounded corner, and around the ring: smooth at phone resolutions.
constexpr int kCornerSegments = 10;
constexpr int kRingSegments = 96;

// A rounded rectangle centred at `c` (canvas units) as a fan for `DrawBatch::convex`: the centre, then the
// outline counter-clockwise from the top right, closed. Fanning from the centre keeps every triangle stout;
// long slivers from a corner go missing in the software renderer at large sizes.
std::vector<Vec2> roundedRect(const Affine2& toScreen, Vec2 c, float w, float h, float r) {
    std::vector<Vec2> points{toScreen.apply(c)};
    const Vec2 centres[4] = {{c.x + w / 2 - r, c.y + h / 2 - r},
                             {c.x - w / 2 + r, c.y + h / 2 - r},
                             {c.x - w / 2 + r, c.y - h / 2 + r},
                             {c.x + w / 2 - r, c.y - h / 2 + r}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= kCornerSegments; ++i) {
            float a = (static_cast<float>(corner) + static_cast<float>(i) / kCornerSegments) * kPi * 0.5f;
            points.push_back(
                toScreen.apply({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)}));
        }
    }
    points.push_back(points[1]);
    return points;
}

// A ring arc around `c` (canvas units) from the top, clockwise, over `fraction` of the circle, with round
// ends; `k` is pixels per canvas unit.
void arc(DrawBatch& batch, const Affine2& toScreen, float k, Vec2 c, float fraction, Color color) {
    if (fraction <= 0) return;
    int segments = std::max(1, static_cast<int>(std::ceil(kRingSegments * std::min(fraction, 1.0f))));
    std::vector<Vec2> points;
    for (int i = 0; i <= segments; ++i) {
        float a = kPi * 0.5f -
                  2 * kPi * std::min(fraction, 1.0f) * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back(toScreen.apply({c.x + kRingRadius * std::cos(a), c.y + kRingRadius * std::sin(a)}));
    }
    batch.polyline(points, kRingWidth * k, color);
    batch.circle(points.front(), kRingWidth * k * 0.5f, color, 16);
    batch.circle(points.back(), kRingWidth * k * 0.5f, color, 16);
}

bool inside(const GuiRect& r, Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace

GuiRect AdVideoCard::closeControl(int width, int height) {
    float k = UICanvas::scaleFor(width, height);
    float side = kCloseSize * k, margin = kCloseMargin * k;
    return {static_cast<float>(width) - margin - side, margin, side, side};
}

int AdVideoCard::secondsShown(float secondsLeft) {
    return secondsLeft > 0 ? static_cast<int>(std::ceil(secondsLeft)) : 0;
}

void AdVideoCard::attach(Engine& engine) {
    if (!render_) {
        render_ = engine.findSystem<RenderSystem>();
        if (render_) render_->addLayer(this, kLayerOrder);
    }
    if (!ui_) ui_ = engine.findSystem<UISystem>();
}

void AdVideoCard::screenSize(int& width, int& height) const {
    // The UI's size is the one its hit tests use, headless runs included.
    if (ui_)
        ui_->screenSize(width, height);
    else if (render_)
        render_->screenSize(width, height);
    else
        width = 1280, height = 720;
}

void AdVideoCard::beginFrame(Engine& engine) {
    attach(engine);
    Input* input = engine.findSystem<Input>();
    AdSdk& ads = Services::ads();
    bool showing = ads.isShowing();
    if (input) input->setCaptured(showing);
    if (!showing || !input) {
        closeHeld_ = false;
        return;
    }
    int w = 0, h = 0;
    screenSize(w, h);
    GuiRect close = closeControl(w, h);
    if (input->capturedPressBegan()) closeHeld_ = inside(close, input->pressPosition());
    if (input->capturedPressEnded()) {
        if (closeHeld_ && inside(close, input->pointer())) {
            Log::info("ads: the player closed the video before its end");
            ads.closeVideo();
        }
        closeHeld_ = false;
    }
}

void AdVideoCard::drawLayer(Engine& engine, DrawBatch& batch, int width, int height) {
    attach(engine);
    shownText_.clear();
    const AdSdk& ads = Services::ads();
    if (!ads.isShowing()) return;
    const Affine2 toScreen = UICanvas::canvasToScreen(width, height);
    const float k = UICanvas::scaleFor(width, height);

    // The video covers the whole screen, whatever its aspect (a unit more on each side against rounding).
    const Vec2 visible = UICanvas::visibleSize(width, height);
    const float screen[4] = {-visible.x / 2 - 1, -visible.y / 2 - 1, visible.x + 2, visible.y + 2};
    batch.rect(toScreen, screen, kBackdrop);
    batch.convex(roundedRect(toScreen, {0, 0}, kCardWidth + 2 * kRimWidth, kCardHeight + 2 * kRimWidth,
                             kCardRadius + kRimWidth),
                 kCardRim);
    batch.convex(roundedRect(toScreen, {0, 0}, kCardWidth, kCardHeight, kCardRadius), kCardFill);

    // The ring drains as the video plays; the number in it is the whole seconds left.
    const Vec2 ringCentre{0, -8};
    float length = ads.settings().videoSeconds;
    float left = ads.secondsLeft();
    arc(batch, toScreen, k, ringCentre, 1.0f, kTrack);
    arc(batch, toScreen, k, ringCentre, length > 0 ? left / length : 0.0f, kAccent);

    TextCache* text = ui_ ? ui_->textCache() : nullptr;
    Gui gui(width, height, &batch, text);
    auto label = [&](Vec2 at, float boxWidth, float boxHeight, const std::string& s, float font, Color color,
                     bool bold) {
        Vec2 p = toScreen.apply(at);
        GuiStyle style;
        style.fontSize = std::max(1, static_cast<int>(std::lround(font * k)));
        style.alignment = Alignment::MIDDLE_CENTER;
        style.textColor = color;
        style.bold = bold;
        gui.label({p.x - boxWidth * k / 2, p.y - boxHeight * k / 2, boxWidth * k, boxHeight * k}, s, style);
        shownText_.push_back(s);
    };
    int seconds = secondsShown(left);
    label({0, 196}, kCardWidth - 80, 60, "Rewarded video", 40, kText, true);
    label({0, 4}, 2 * kRingRadius, 120, std::to_string(seconds), 104, kText, true);
    label({0, -64}, 2 * kRingRadius, 36, seconds == 1 ? "second left" : "seconds left", 24, kSoftText, false);
    label({0, -196}, kCardWidth - 80, 44, "Watch to the end to earn the reward", 26, kSoftText, false);

    // The close control: the game's round red button with a white cross.
    GuiRect close = closeControl(width, height);
    Vec2 c{close.x + close.width / 2, close.y + close.height / 2};
    float r = close.width * 0.42f;
    batch.circle(c, r + 5 * k, kInk, 40);
    batch.circle(c, r, kCloseFill, 40);
    float arm = r * 0.42f, stroke = 9 * k;
    batch.polyline({{c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}}, stroke, kText);
    batch.polyline({{c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}}, stroke, kText);
}

}  // namespace engine
