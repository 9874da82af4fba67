// The rewarded video the ad network plays, as the player sees it: while `Services::ads().isShowing()`, a
// full-screen card over everything (world, UI canvases, the GUI pass) with the seconds left and a close
// control in the top-right corner. While it shows, every press belongs to the card: input is captured, so
// neither the UI nor the game sees a press; a press that begins and ends on the close control closes the
// video early (the network then reports closed only, no reward).
//
// Add it to an engine that has the input, render and UI systems; it registers its layer with the render
// system at its first frame and draws text with the UI system's text cache.
#pragma once

#include <string>
#include <vector>

#include "engine/core/System.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/ServicesSystem.h"
#include "engine/ui/Gui.h"

namespace engine {

class UISystem;

class AdVideoCard : public System, public RenderLayer {
  public:
    /// After input has read the frame's events and before the ad network's events and the UI: a close
    /// tapped this frame is reported this frame, and the UI never sees a press the card took.
    static constexpr int kOrder = ServicesSystem::kOrder - 10;
    /// Above the UI system's layer (100): the card covers the canvases and the GUI pass.
    static constexpr int kLayerOrder = 1000;
    int order() const override { return kOrder; }

    /// Side of the close control's square, canvas units (1280×720 reference): a fingertip and more.
    static constexpr float kCloseSize = 96;
    /// Canvas units between the close control and the screen's top and right edges.
    static constexpr float kCloseMargin = 28;

    /// The close control's screen rectangle in pixels on a `width` × `height` screen: the top-right corner.
    static GuiRect closeControl(int width, int height);
    /// Whole seconds shown for `secondsLeft` real seconds: rounded up, so "1" shows until the very end.
    static int secondsShown(float secondsLeft);

    /// Stage 1: captures input while a video shows and closes the video on a tap of the close control.
    void beginFrame(Engine& engine) override;
    /// Draws the card over everything while a video shows.
    void drawLayer(Engine& engine, DrawBatch& batch, int width, int height) override;

    /// The text of every label the last drawn card showed, in drawing order (tests read the countdown).
    const std::vector<std::string>& shownText() const { return shownText_; }

  private:
    void attach(Engine& engine);
    void screenSize(int& width, int& height) const;

    RenderSystem* render_ = nullptr;
    UISystem* ui_ = nullptr;
    /// The press that is down began on the close control.
    bool closeHeld_ = false;
    std::vector<std::string> shownText_;
};

}  // namespace engine
