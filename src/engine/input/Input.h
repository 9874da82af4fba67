// The pointer as the game sees it: whether a press (a touch or the primary mouse button) began this frame,
// whether one is held or ended, and where it is in screen pixels. Touch is first-class; the mouse is a
// stand-in for one finger.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine {

class Input : public System {
  public:
    /// Runs before every other system in stage 1, so this frame's press is known before the UI takes it.
    static constexpr int kOrder = -1000;
    int order() const override { return kOrder; }

    /// Queues one SDL event for the next frame; events other than touch and mouse ones are ignored.
    void handleEvent(const SDL_Event& event);
    /// Window size in screen coordinates and drawable size in pixels, to turn event positions into pixels
    /// on high-DPI displays. Defaults to 1280×720 for both.
    void setWindowMetrics(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    /// A scripted press at a pixel position (tests, the built-in player); it takes effect next frame.
    void injectPress(Vec2 pixel);
    /// A scripted release at a pixel position; it takes effect next frame.
    void injectRelease(Vec2 pixel);

    /// Stage 1: this frame's state from the events queued since the last frame.
    void beginFrame(Engine&) override;
    /// The application went to the background: a held press is dropped, as a phone cancels touches.
    void applicationPause(Engine&, bool paused) override;

    /// A press began this frame, no UI control took it, and no overlay captures the presses.
    bool pressBegan() const { return began_ && !consumed_ && !captured_; }
    /// A press began this frame, whether or not a UI control took it (false while captured).
    bool pressBeganAnywhere() const { return began_ && !captured_; }
    /// The UI claims this frame's press (a press on a button belongs to the button).
    void consumePress() { consumed_ = true; }
    /// A press is held down now (false while captured).
    bool isPressed() const { return down_ && !captured_; }
    /// The press ended this frame (false while captured).
    bool pressEnded() const { return ended_ && !captured_; }

    /// A full-screen overlay (a video) takes every press while it shows: between `setCaptured(true)` and
    /// `setCaptured(false)` the four queries above report no press at all, so neither the UI nor the game
    /// sees one, and the overlay reads the presses through the two below. Set it in stage 1 before the
    /// UI system runs; it holds until changed.
    void setCaptured(bool captured) { captured_ = captured; }
    /// True while an overlay captures the presses.
    bool isCaptured() const { return captured_; }
    /// For the capturing overlay: a press began this frame (false while not captured).
    bool capturedPressBegan() const { return began_ && captured_; }
    /// For the capturing overlay: the press ended this frame (false while not captured).
    bool capturedPressEnded() const { return ended_ && captured_; }
    /// Last known pointer position in screen pixels, (0, 0) at the top-left.
    Vec2 pointer() const { return pointer_; }
    /// Where the press that began this frame (or the one held) went down, in screen pixels.
    Vec2 pressPosition() const { return pressPosition_; }

  private:
    enum class Kind { Down, Up, Move };
    struct Queued {
        Kind kind;
        Vec2 pixel;
    };
    Vec2 fromWindow(float x, float y) const;
    Vec2 fromNormalized(float x, float y) const;

    std::vector<Queued> queue_;
    int windowWidth_ = 1280, windowHeight_ = 720, pixelWidth_ = 1280, pixelHeight_ = 720;
    bool haveFinger_ = false;
    SDL_FingerID finger_ = 0;
    bool began_ = false, ended_ = false, consumed_ = false, down_ = false, captured_ = false;
    Vec2 pointer_, pressPosition_;
};

}  // namespace engine
