/*
 * Flattens the entity trees under the canvases into a list of widgets with screen transforms, and
 * uses that same list for hit testing and for drawing, so a press lands on what the player sees. A
 * press stores the control under it; later frames track whether the pointer is still over it, and
 * a release there clicks it. The held state feeds back into the layout as a scale and into drawing
 * as a tint. Nothing is cached: the list is rebuilt for each hit test and each draw.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/TextCache.h"
#include "engine/ui/Clickable.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

// The translation keeps `c` in place: with c.x = 50 and k = 0.9 it is 5, and 50 maps to 45 + 5 =
// 50.
Affine2 scaleAbout(Vec2 c, float k) { return {k, 0, 0, k, c.x * (1 - k), c.y * (1 - k)}; }

// The control on an entity that may take presses now, or null.
Clickable* liveControl(Entity* e) {
    Clickable* c = e ? e->get<Clickable>() : nullptr;
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

}  // namespace

UISystem::UISystem() = default;
UISystem::~UISystem() = default;

// Runs at the start of each frame and each draw, because the render system or its renderer may
// turn up later than this system. The null checks make each step happen once.
void UISystem::attach(Engine& engine) {
    engine_ = &engine;
    if (!render_) {
        render_ = engine.findSystem<RenderSystem>();
        if (render_) render_->addLayer(this, kLayerOrder);
    }
    if (render_ && render_->renderer() && !text_) {
        std::vector<std::string> folders;
        for (const std::string& root : engine.resources().roots()) folders.push_back(root + "/fonts");
        text_ = std::make_unique<TextCache>(render_->renderer(), folders);
    }
}

void UISystem::setScreenSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void UISystem::screenSize(int& width, int& height) const {
    if (render_ && render_->renderer()) {
        render_->screenSize(width, height);
    } else {
        width = width_;
        height = height_;
    }
}

void UISystem::addCanvas(UICanvas* canvas) {
    // Removing first keeps a canvas from being listed twice, which would draw it twice.
    removeCanvas(canvas);
    canvases_.push_back(canvas);
}

void UISystem::removeCanvas(UICanvas* canvas) { std::erase(canvases_, canvas); }

std::vector<UISystem::Item> UISystem::layout(int width, int height) const {
    std::vector<Item> out;
    std::vector<UICanvas*> order = canvases_;
    // The stable sort leaves canvases of equal order in the order they were added; the copy leaves
    // the member list as it is.
    std::stable_sort(order.begin(), order.end(),
                     [](const UICanvas* a, const UICanvas* b) { return a->sortingOrder < b->sortingOrder; });
    Clickable* held = pressed_.get();
    auto visit = [&](auto& self, Entity* e, const Affine2& parent, Vec2 parentSize) -> void {
        // Leaving here drops the whole subtree. A disabled widget on an active entity is still
        // listed, since its children need its transform and size; drawing and hit testing skip it
        // themselves.
        if (e->isDestroying() || !e->activeInHierarchy()) return;
        Widget* w = e->get<Widget>();
        // Anchors count from the parent's centre: in a parent 1280 wide, anchor.x = 1 shifts by
        // +640 and 0.5 by nothing.
        Vec2 offset =
            w ? Vec2{(w->anchor.x - 0.5f) * parentSize.x, (w->anchor.y - 0.5f) * parentSize.y} : Vec2{};
        Affine2 m =
            parent * Affine2::fromTRS(e->localPosition().xy() + offset, e->localRotation(), e->localScale());
        // Scales about the middle of the rectangle, wherever the pivot is. The result is passed on
        // as the children's parent transform, so a label on a button scales with it.
        if (held && &held->entity() == e && w && pressedOver_) {
            float r[4];
            w->localRect(r);
            m = m * scaleAbout({r[0] + r[2] * 0.5f, r[1] + r[3] * 0.5f}, held->pressedScale);
        }
        out.push_back({e, w, m});
        // An entity without a widget hands its parent's size on, so anchors below it still refer
        // to the nearest widget above or to the visible canvas.
        Vec2 size = w ? w->size : parentSize;
        for (Entity* child : e->children()) self(self, child, m, size);
    };
    Affine2 root = UICanvas::canvasToScreen(width, height);
    Vec2 visible = UICanvas::visibleSize(width, height);
    for (UICanvas* canvas : order) {
        if (!canvas->isActiveAndEnabled()) continue;
        // Starts at the children: the canvas entity's own position, rotation and scale play no
        // part.
        for (Entity* child : canvas->entity().children()) visit(visit, child, root, visible);
    }
    return out;
}

Entity* UISystem::hitTest(Vec2 pixel) const {
    int w = 0, h = 0;
    screenSize(w, h);
    std::vector<Item> items = layout(w, h);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->widget || !it->widget->isActiveAndEnabled()) continue;
        if (!it->widget->raycastTarget && !liveControl(it->entity)) continue;
        // A widget scaled to zero has no inverse transform and covers no pixels.
        if (it->toScreen.determinant() == 0) continue;
        if (it->widget->contains(it->toScreen.inverse().apply(pixel))) return it->entity;
    }
    return nullptr;
}

void UISystem::beginFrame(Engine& engine) {
    attach(engine);
    Input* in = engine.findSystem<Input>();
    if (!in) return;
    // An overlay took the presses: a control held when it came up is let go without a click.
    if (in->isCaptured()) {
        pressed_.reset();
        pressedOver_ = false;
        return;
    }
    if (in->pressBeganAnywhere()) {
        Entity* hit = hitTest(in->pressPosition());
        // A hit on a plain raycast target is consumed too, but `liveControl` gives null for it, so
        // nothing is held. A miss leaves the press for the game to read.
        if (hit) {
            in->consumePress();
            pressed_ = liveControl(hit);
            pressedOver_ = true;
        } else {
            pressed_.reset();
        }
    }
    Clickable* held = pressed_.get();
    if (!held) return;
    // Repeats the full hit test, so another widget that has come to lie on top counts as having
    // left the control.
    bool over = hitTest(in->pointer()) == &held->entity();
    if (in->pressEnded() || !in->isPressed()) {
        // The held state is cleared before the click, so the callback finds no control pressed. A
        // press and release within one frame get here in the same call and still click.
        pressed_.reset();
        pressedOver_ = false;
        if (over && held->isActiveAndEnabled()) held->click();
    } else {
        pressedOver_ = over;
    }
}

void UISystem::endFrame(Engine& engine) {
    if (text_) text_->endFrame(engine.time().frameCount);
}

void UISystem::drawLayer(Engine& engine, DrawBatch& batch, int width, int height) {
    attach(engine);
    if (!render_) return;
    UIDrawContext ctx{batch, text_.get(), render_->atlas(), UICanvas::scaleFor(width, height)};
    Clickable* held = pressed_.get();
    for (const Item& item : layout(width, height)) {
        if (!item.widget || !item.widget->isActiveAndEnabled()) continue;
        // Unlike the pressed scale, the tint reaches the held entity's own widget and not its
        // children.
        float k = held && &held->entity() == item.entity && pressedOver_ ? held->pressedTint : 1.0f;
        item.widget->drawWidget(ctx, item.toScreen, {k, k, k, 1});
    }
    Gui gui(width, height, &batch, text_.get());
    engine.runGuiPass(gui);
}

}  // namespace engine
