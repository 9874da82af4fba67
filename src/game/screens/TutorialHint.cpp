#include "game/screens/TutorialHint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/render/CameraView.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/SpriteWidget.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UISystem.h"
#include "game/progress/GameConstant.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

namespace {

/// Canvas units of the plate around the words: its height, and the room left and right of them.
constexpr float kPlateHeight = 84, kPlatePadding = 36;
/// Width of a bold capital of the caption's font, as a share of its size (DejaVu Sans Bold runs about
/// 0.7 em; spaces are narrower, so this errs wide).
constexpr float kCapitalWidth = 0.7f;
/// The tap hint: the hand's fingertip right of the plate's right edge and below its middle, canvas units.
constexpr Vec2 kTapFinger{70, -18};
/// Its fixed places on the canvas (centre origin, y up): low in the middle, where a thumb rests, then high.
constexpr std::array<Vec2, 2> kTapPlaces{Vec2{0, -215}, Vec2{0, 215}};
/// The pointing hint: canvas units between the hand's base and the plate's near edge.
constexpr float kPlateGap = 6;
/// World units between the point a hint points at and the fingertip: the fingertip stops short of a box
/// or lever rather than sit on it.
constexpr float kTargetClearance = 0.8f;
/// World units the fingertip may stand beside the point it points at, when straight above or below it the
/// hand would cover an enemy next to the target: still over the box or the lever, which are wider.
constexpr float kFingerNudge = 0.3f;
/// How far a target reaches around its point, world units: an enemy's body and head stand about 0.7
/// across and 1.9 tall on its feet, a switch or gas box is under a unit across.
constexpr float kEnemyHalfWidth = 0.35f, kEnemyHeight = 1.9f, kTargetHalfSize = 0.5f;
/// Real seconds into a stretch after which a switch or gas box whose hint cannot stand clear of the enemies
/// beside it is pointed at all the same: long enough for the camera to frame the stretch.
constexpr float kClearWait = 0.75f;
/// Canvas units a hint keeps from the screen's edges.
constexpr float kEdgeMargin = 16;
/// How far the hand travels in its tap or bob, canvas units, and how much a tap presses it.
constexpr float kTapLift = 16, kBobReach = 14, kTapPress = 0.1f;
/// The tap lands at this share of its cycle, the dip onto the screen lasting this share either side of it;
/// the ripple then spreads over this share.
constexpr float kTapAt = 0.5f, kPressShare = 0.12f, kRippleShare = 0.45f;

/// Canvas units ↔ screen pixels, and world ↔ screen, as they stand this frame.
struct View {
    engine::CameraView camera;
    engine::Affine2 canvasToScreen, screenToCanvas;
    Vec2 visible;  // canvas units across and up the screen
    Vec2 toCanvas(Vec2 world) const { return screenToCanvas.apply(camera.toScreen(world)); }
    /// Canvas units per world unit.
    float scale() const {
        return std::abs(toCanvas({0, 1}).y - toCanvas({0, 0}).y);
    }
};

std::string_view textOf(TutorialHint::Showing which) {
    switch (which) {
        case TutorialHint::Showing::SHOOT:
            return TutorialHint::kShootText;
        case TutorialHint::Showing::SWITCH:
            return TutorialHint::kSwitchText;
        case TutorialHint::Showing::GAS_BOX:
            return TutorialHint::kGasBoxText;
        case TutorialHint::Showing::NONE:
            break;
    }
    return {};
}

std::string_view keyOf(TutorialHint::Showing which) {
    switch (which) {
        case TutorialHint::Showing::SHOOT:
            return GameConstant::KEY_HINT_SHOOT;
        case TutorialHint::Showing::SWITCH:
            return GameConstant::KEY_HINT_SWITCH;
        case TutorialHint::Showing::GAS_BOX:
            return GameConstant::KEY_HINT_GAS_BOX;
        case TutorialHint::Showing::NONE:
            break;
    }
    return {};
}

TutorialHint::Showing showingOf(HintTarget::Kind kind) {
    return kind == HintTarget::Kind::SWITCH ? TutorialHint::Showing::SWITCH : TutorialHint::Showing::GAS_BOX;
}

const HintTarget* hintTargetOf(const engine::Ref<engine::Component>& ref) {
    return dynamic_cast<const HintTarget*>(ref.get());
}

}  // namespace

/// A rectangle of canvas units, y up.
struct TutorialHint::Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

/// One way of pointing at a target: where the fingertip and the plate stand, and the rectangles of the
/// hand (through its bob) and of the plate.
struct TutorialHint::Pointing {
    bool above = true, mirrored = false;
    Vec2 finger, plate;
    Box handBox{0, 0, 0, 0}, plateBox{0, 0, 0, 0};
};

struct TutorialHint::Screen {
    View view;
    /// What can be shot on screen now, in canvas units.
    std::vector<Box> targets;
};

void TutorialHint::awake() { hide(); }

void TutorialHint::setPartsShown(bool shown) {
    // The parts, not the hint's own entity: it keeps updating to look for a switch or gas box.
    for (engine::SpriteWidget* part : {plate.get(), hand.get(), ripple.get()})
        if (part) part->entity().setActive(shown);
}

void TutorialHint::hide() {
    showing_ = Showing::NONE;
    target_.reset();
    setPartsShown(false);
}

void TutorialHint::show(Showing which, engine::Component* target) {
    showing_ = which;
    target_ = target;
    age_ = 0;
    way_ = 0;
    tapPlace_ = 0;
    const std::string text(textOf(which));
    float width = textWidth(which);
    if (caption) {
        caption->setText(text);
        caption->size = {width, kPlateHeight};
    }
    if (plate) plate->size = {width + 2 * kPlatePadding, kPlateHeight};
    setPartsShown(true);
}

float TutorialHint::textWidth(Showing which) const {
    float font = caption ? caption->fontSize : 0;
    return kCapitalWidth * font * static_cast<float>(textOf(which).size());
}

void TutorialHint::stretchBegan(int level) {
    inStretch_ = true;
    stretchAge_ = 0;
    candidates_.clear();
    if (!GameConstant::isHintSeen(GameConstant::KEY_HINT_SWITCH) ||
        !GameConstant::isHintSeen(GameConstant::KEY_HINT_GAS_BOX))
        engine().forEachComponent([this](engine::Component& c) {
            if (dynamic_cast<HintTarget*>(&c)) candidates_.emplace_back(&c);
        });
    if (showing_ == Showing::NONE && level == kFirstLevel &&
        !GameConstant::isHintSeen(GameConstant::KEY_HINT_SHOOT))
        show(Showing::SHOOT, nullptr);
}

void TutorialHint::shotFired() {
    if (showing_ != Showing::SHOOT) return;
    GameConstant::setHintSeen(GameConstant::KEY_HINT_SHOOT);
    hide();
}

void TutorialHint::stretchEnded() {
    inStretch_ = false;
    candidates_.clear();
    if (showing_ == Showing::SWITCH || showing_ == Showing::GAS_BOX) GameConstant::setHintSeen(keyOf(showing_));
    if (showing_ != Showing::NONE) hide();
}

void TutorialHint::runEnded() {
    inStretch_ = false;
    candidates_.clear();
    if (showing_ != Showing::NONE) hide();
}

void TutorialHint::update() {
    // Once every hint is learnt a stretch has no candidates: nothing to measure the screen for.
    if (showing_ == Showing::NONE && (!inStretch_ || candidates_.empty())) return;
    Screen screen;
    int w = 1280, h = 720;
    auto* ui = engine().findSystem<engine::UISystem>();
    if (ui) ui->screenSize(w, h);
    if (auto* render = engine().findSystem<engine::RenderSystem>()) screen.view.camera = render->cameraView();
    screen.view.camera.screenWidth = w;
    screen.view.camera.screenHeight = h;
    screen.view.canvasToScreen = engine::UICanvas::canvasToScreen(w, h);
    screen.view.screenToCanvas = screen.view.canvasToScreen.inverse();
    screen.view.visible = engine::UICanvas::visibleSize(w, h);

    const View& v = screen.view;
    for (engine::Entity* enemy : engine().findAllWithTag("Enemy")) {
        Vec2 feet = enemy->position().xy();
        Vec2 a = v.toCanvas(feet - Vec2{kEnemyHalfWidth, 0});
        Vec2 b = v.toCanvas(feet + Vec2{kEnemyHalfWidth, kEnemyHeight});
        screen.targets.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    for (const engine::Ref<engine::Component>& ref : candidates_)
        if (const HintTarget* t = hintTargetOf(ref)) {
            Vec2 c = v.toCanvas(t->hintPosition().xy());
            float r = kTargetHalfSize * v.scale();
            screen.targets.push_back({c.x - r, c.y - r, c.x + r, c.y + r});
        }

    if (showing_ == Showing::SWITCH || showing_ == Showing::GAS_BOX) {
        const HintTarget* t = hintTargetOf(target_);
        if (!t || !t->hintPending()) {
            // Set off: the hint has done its work.
            GameConstant::setHintSeen(keyOf(showing_));
            hide();
        }
    }
    stretchAge_ += engine().time().unscaledDeltaTime;
    if (showing_ == Showing::NONE && inStretch_) lookForTarget(screen);
    if (showing_ == Showing::NONE) return;
    age_ += engine().time().unscaledDeltaTime;
    place(screen);
    animate();
}

void TutorialHint::lookForTarget(const Screen& screen) {
    const View& v = screen.view;
    engine::Component* first = nullptr;
    for (const engine::Ref<engine::Component>& ref : candidates_) {
        const HintTarget* t = hintTargetOf(ref);
        if (!t || !t->hintPending() || GameConstant::isHintSeen(keyOf(showingOf(t->hintKind())))) continue;
        Vec2 c = v.toCanvas(t->hintPosition().xy());
        // Well inside the screen, so that the hint has room beside it.
        if (std::abs(c.x) > v.visible.x / 2 - 2 * kEdgeMargin || std::abs(c.y) > v.visible.y / 2 - 2 * kEdgeMargin)
            continue;
        // Of two boxes side by side, the one whose hint stands clear of the enemies beside them.
        if (clearWay(screen, *t, textWidth(showingOf(t->hintKind())) + 2 * kPlatePadding) >= 0) {
            show(showingOf(t->hintKind()), ref.get());
            return;
        }
        if (!first) first = ref.get();
    }
    // None stands clear yet: the camera may still bring a clearer one on screen; after a while, the first.
    if (first && stretchAge_ >= kClearWait) show(showingOf(dynamic_cast<const HintTarget*>(first)->hintKind()), first);
}

TutorialHint::Pointing TutorialHint::pointing(const Screen& screen, const HintTarget& target, float plateW,
                                              int way) const {
    const View& v = screen.view;
    const float plateH = plate ? plate->size.y : kPlateHeight;
    const float handW = hand ? hand->size.x : 0, handH = hand ? hand->size.y : 0;
    const float pivotX = hand ? hand->pivot.x : 0.5f;
    const float halfW = v.visible.x / 2 - kEdgeMargin;
    Pointing p;
    p.above = way % 4 < 2;
    p.mirrored = way % 2 == 1;
    const float nudges[] = {0, kFingerNudge, -kFingerNudge};
    Vec2 point = v.toCanvas(target.hintPosition().xy());
    point.x += nudges[way / 4 % 3] * v.scale();
    float dir = p.above ? 1.0f : -1.0f;
    p.finger = {point.x, point.y + dir * kTargetClearance * v.scale()};
    float plateY = p.finger.y + dir * (handH + kBobReach + kPlateGap + plateH / 2);
    // The plate slides along to stay on screen; the hand keeps pointing at the target.
    float plateX = std::clamp(point.x, -halfW + plateW / 2, halfW - plateW / 2);
    p.plate = {plateX, plateY};
    // A hand mirrored left to right stands on the other side of its fingertip.
    float handLeft = point.x - (p.mirrored ? 1 - pivotX : pivotX) * handW;
    float handFar = p.finger.y + dir * (handH + kBobReach);
    p.handBox = {handLeft, std::min(p.finger.y, handFar), handLeft + handW, std::max(p.finger.y, handFar)};
    p.plateBox = {plateX - plateW / 2, plateY - plateH / 2, plateX + plateW / 2, plateY + plateH / 2};
    return p;
}

int TutorialHint::clearWay(const Screen& screen, const HintTarget& target, float plateW, int keep) const {
    const float halfH = screen.view.visible.y / 2 - kEdgeMargin;
    auto clear = [&](int way) {
        Pointing p = pointing(screen, target, plateW, way);
        return std::max(p.handBox.y1, p.plateBox.y1) <= halfH && std::min(p.handBox.y0, p.plateBox.y0) >= -halfH &&
               !covers(screen, p.handBox) && !covers(screen, p.plateBox);
    };
    if (keep >= 0 && clear(keep)) return keep;
    for (int way = 0; way < kPointingWays; ++way)
        if (clear(way)) return way;
    return -1;
}

bool TutorialHint::covers(const Screen& screen, const Box& box) {
    return std::any_of(screen.targets.begin(), screen.targets.end(), [&](const Box& t) { return box.overlaps(t); });
}

void TutorialHint::place(const Screen& screen) {
    const float plateW = plate ? plate->size.x : 0, plateH = plate ? plate->size.y : kPlateHeight;
    const float handH = hand ? hand->size.y : 0;
    const float handW = hand ? hand->size.x : 0;
    auto setPlate = [&](Vec2 at) {
        if (plate) plate->entity().setLocalPosition({at.x, at.y, 0});
    };
    auto setFinger = [&](Vec2 at, bool pointingDown, bool mirrored) {
        if (hand) {
            hand->entity().setLocalPosition({at.x, at.y, 0});
            hand->entity().setLocalScale({mirrored ? -1.0f : 1.0f, pointingDown ? -1.0f : 1.0f});
        }
        if (ripple) ripple->entity().setLocalPosition({at.x, at.y, 0});
    };

    if (showing_ == Showing::SHOOT) {
        // Plate and hand as one block about the root: the plate centred on it, the hand at its right.
        Vec2 finger{plateW / 2 + kTapFinger.x, kTapFinger.y};
        Box block{-plateW / 2, std::min(-plateH / 2, finger.y - handH), finger.x + handW, plateH / 2};
        auto at = [&](int i) {
            Vec2 p = kTapPlaces[static_cast<size_t>(i)];
            return Box{block.x0 + p.x, block.y0 + p.y, block.x1 + p.x, block.y1 + p.y};
        };
        // Stay put unless the place came to cover a target (the camera moves): then the first clear one.
        if (covers(screen, at(tapPlace_)))
            for (int i = 0; i < static_cast<int>(kTapPlaces.size()); ++i)
                if (!covers(screen, at(i))) {
                    tapPlace_ = i;
                    break;
                }
        Vec2 p = kTapPlaces[static_cast<size_t>(tapPlace_)];
        entity().setLocalPosition({p.x, p.y, 0});
        setPlate({0, 0});
        setFinger(finger, false, false);
        if (ripple) ripple->entity().setActive(true);
        return;
    }

    const HintTarget* t = hintTargetOf(target_);
    if (!t) return;
    // Stay with the way the hand points while it stands clear; else the first clear way; else as it was.
    if (int way = clearWay(screen, *t, plateW, way_); way >= 0) way_ = way;
    Pointing p = pointing(screen, *t, plateW, way_);
    // The root stays at the canvas centre; the parts stand in canvas units from it.
    entity().setLocalPosition({0, 0, 0});
    setPlate(p.plate);
    setFinger(p.finger, p.above, p.mirrored);
    if (ripple) ripple->entity().setActive(false);
}

void TutorialHint::animate() {
    float period = tapSeconds > 0 ? tapSeconds : 1;
    float phase = std::fmod(age_, period) / period;
    if (!hand) return;
    engine::Entity& h = hand->entity();
    Vec3 p = h.localPosition();
    Vec2 s = h.localScale();
    if (showing_ == Showing::SHOOT) {
        // Hovering, then a quick dip onto the screen at `kTapAt` and a ring spreading from the touch.
        float press = std::max(0.0f, 1 - std::abs(phase - kTapAt) / kPressShare);
        h.setLocalPosition({p.x, p.y + kTapLift * (1 - press), 0});
        h.setLocalScale({1 - kTapPress * press, s.y * (1 - kTapPress * press)});
        if (ripple) {
            float r = (phase - kTapAt) / kRippleShare;
            bool spreading = r >= 0 && r <= 1;
            ripple->entity().setLocalScale(
                Vec2{1, 1} * (spreading ? engine::lerp(0.35f, 1.3f, r) : 0.35f));
            ripple->color.a = spreading ? 0.9f * (1 - r) : 0;
        }
        return;
    }
    // Pointing: the hand bobs toward its target and back.
    float reach = kBobReach * 0.5f * (1 - std::cos(2 * engine::kPi * phase));
    h.setLocalPosition({p.x, p.y + (way_ % 4 < 2 ? reach : -reach), 0});
}

void TutorialHint::registerType() {
    engine::TypeBuilder<TutorialHint>("TutorialHint")
        .field("caption", &TutorialHint::caption)
        .field("plate", &TutorialHint::plate)
        .field("hand", &TutorialHint::hand)
        .field("ripple", &TutorialHint::ripple)
        .field("tapSeconds", &TutorialHint::tapSeconds)
        .rule([](const TutorialHint& hint, engine::RuleContext& rules) {
            if (!hint.caption) rules.report(hint, "caption", "is not set: the hint would say nothing");
            if (!hint.hand) rules.report(hint, "hand", "is not set: the hint would show no hand");
        });
}

}  // namespace game
