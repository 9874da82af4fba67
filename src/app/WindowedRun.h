// The presentation around the engine: the window (or SDL's offscreen driver for headless screenshots), the
// renderer, the sprite atlas, input and the UI, and the frame loop that feeds them — events, background
// hold, frame pacing — until the window closes, a frame limit or a requested screenshot.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/FrameClock.h"
#include "engine/render/RenderWindow.h"

union SDL_Event;

namespace engine {
class Engine;
class Input;
class RenderSystem;
}  // namespace engine

namespace app {

struct WindowedRunOptions {
    /// Content root: sprite recipes (`sprites.json`) and fonts (`fonts/`) are read from it.
    std::string contentDir;
    /// SDL's offscreen video driver, no visible window, exactly 1/60 s of real time per frame, as fast as
    /// the machine allows.
    bool headless = false;
    /// SDL's software renderer instead of the default accelerated one.
    bool software = false;
    /// Window size in screen coordinates (the drawable may be larger on high-DPI displays).
    int width = 1280, height = 720;
    /// Size and place the window to fit the display instead (`engine::fitFirstWindow`); ignored headless.
    bool fitDisplay = false;
    /// When set, frame `screenshotFrame` (0 is the first) is saved there as PNG and the run ends.
    std::string screenshotPath;
    long long screenshotFrame = 0;
    /// Stops after this many frames; negative runs until the window closes.
    long long frameLimit = -1;
    /// Asked after every frame; the run ends once it returns true (the built-in player's attempts are done).
    std::function<bool()> stopWhen;
};

/// The engine must outlive this object, and is not stepped any more once this object is gone (its
/// renderer goes with it).
class WindowedRun {
  public:
    explicit WindowedRun(engine::Engine& engine);
    ~WindowedRun();
    WindowedRun(const WindowedRun&) = delete;
    WindowedRun& operator=(const WindowedRun&) = delete;

    /// For runs without any window (headless play, tests of the game): adds the input, render and UI
    /// systems with nothing to draw on, and the sprite atlas so that widgets know their sprites' sizes.
    /// Call before the scene loads. False (logged) on broken sprite recipes.
    static bool attachWithoutWindow(engine::Engine& engine, const std::string& contentDir);

    /// Opens the window and adds the input, render and UI systems to the engine; call before the scene
    /// loads so its drawables and canvases find them. False (logged) when no window or renderer can be made
    /// or the sprite recipes are broken.
    bool open(const WindowedRunOptions& options);
    /// Runs frames until the window is closed, the frame limit is reached or the screenshot is written.
    /// Returns the process exit code: 0, or 1 when a requested screenshot could not be written.
    int run();
    /// Handles pending window events, then steps the engine once by `realSeconds`. A scene load under way
    /// gets its slices first, for up to kLoadPerFrame (headless: until it is done), and the frame runs once
    /// it is done; until then the picture stays as it was and the real time is kept for that frame. False
    /// once the window asked to close.
    bool frame(double realSeconds);
    /// Seconds of a displayed frame that a scene load may take: two thirds of a 60 Hz frame, leaving the
    /// rest to the frame drawn after its last slice, so that on a desktop a load still takes one frame.
    static constexpr double kLoadPerFrame = 0.010;

    engine::RenderWindow& window() { return window_; }

  private:
    void handle(const SDL_Event& event);
    void enterBackground();
    void leaveBackground();
    void updateMetrics();

    engine::Engine& engine_;
    WindowedRunOptions options_;
    engine::RenderWindow window_;
    engine::FrameClock clock_;
    engine::Input* input_ = nullptr;
    engine::RenderSystem* render_ = nullptr;
    bool quit_ = false;
    bool background_ = false;
    double loadSeconds_ = 0;  // real time of the frames given to a scene load, for the frame after it
};

}  // namespace app
