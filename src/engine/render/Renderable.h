// Base of the components that draw into the world (sprites, polylines, skeletons, backgrounds): while
// active and enabled they are listed with the render system, which draws them back to front.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/CameraView.h"

namespace engine {

class DrawBatch;
class SpriteAtlas;

/// What a world drawable needs to draw itself.
struct RenderContext {
    DrawBatch& batch;
    const SpriteAtlas& atlas;
    const CameraView& camera;
    /// `camera.worldToScreen()`, computed once per frame.
    Affine2 worldToScreen;
};

class Renderable : public Component {
  public:
    /// Drawables with a lower order are drawn first (further back); within an order, larger world z first.
    int sortingOrder = 0;

    /// Draws this component; called once per rendered frame while active and enabled.
    virtual void draw(const RenderContext& ctx) = 0;
    /// True when `draw` paints every pixel of the view opaquely (a sky): drawn first, it spares the clear.
    virtual bool coversView(const SpriteAtlas&) const { return false; }

    void onEnable() override;
    void onDisable() override;

    /// Registration order, the last tie-breaker of the draw order.
    unsigned long long sequence() const { return sequence_; }

  private:
    friend class RenderSystem;
    unsigned long long sequence_ = 0;
};

}  // namespace engine
