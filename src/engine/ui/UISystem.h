// The UI's part of the frame: in stage 1 it decides which control a new press belongs to (hit testing
// in reverse draw order, topmost first) and turns releases into clicks; in stage 6 it draws every canvas
// over the world and then runs the immediate-mode GUI pass.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/render/RenderSystem.h"

namespace engine {

class Clickable;
class Entity;
class TextCache;
class UICanvas;
class Widget;

class UISystem : public System, public RenderLayer {
  public:
    /// Right after input in stage 1, so a press on a control is taken before any update hook reads it.
    static constexpr int kOrder = -900;
    /// Among the render system's overlays.
    static constexpr int kLayerOrder = 100;
    int order() const override { return kOrder; }

    UISystem();
    ~UISystem() override;

    /// One widget as laid out for this frame.
    struct Item {
        Entity* entity;
        Widget* widget;
        /// Local canvas units → screen pixels.
        Affine2 toScreen;
    };
    /// Every active entity under the active canvases, in draw order (canvas order, then depth first in
    /// sibling order), on a `width` × `height` pixel screen.
    std::vector<Item> layout(int width, int height) const;
    /// The topmost entity at screen pixel `pixel` whose widget catches presses (a control, or a widget
    /// marked as a raycast target), or null.
    Entity* hitTest(Vec2 pixel) const;
    /// Screen size used when there is no renderer (tests, headless runs). Default 1280×720.
    void setScreenSize(int width, int height);
    void screenSize(int& width, int& height) const;
    /// The control held down now, or null.
    Clickable* pressedControl() const { return pressed_.get(); }
    /// The text cache (null until a renderer exists).
    TextCache* textCache() const { return text_.get(); }

    void beginFrame(Engine& engine) override;
    void endFrame(Engine& engine) override;
    void drawLayer(Engine& engine, DrawBatch& batch, int width, int height) override;

    /// Canvases list themselves here while they are active and enabled.
    void addCanvas(UICanvas* canvas);
    void removeCanvas(UICanvas* canvas);

  private:
    void attach(Engine& engine);
    Engine* engine_ = nullptr;
    RenderSystem* render_ = nullptr;
    std::unique_ptr<TextCache> text_;
    std::vector<UICanvas*> canvases_;
    Ref<Clickable> pressed_;
    bool pressedOver_ = false;
    int width_ = 1280, height_ = 720;
};

}  // namespace engine
