// Real time between frames for the windowed loop: measures each frame, holds while the application is in
// the background, and does not count the time away as one long frame when it comes back.
#pragma once

namespace engine {

class FrameClock {
  public:
    /// Starts measuring at `now` (seconds on any steady clock).
    void start(double now) {
        last_ = now;
        paused_ = false;
    }
    /// Seconds since the previous tick (or start / resume); 0 while paused.
    double tick(double now) {
        if (paused_) return 0;
        double dt = now - last_;
        last_ = now;
        return dt > 0 ? dt : 0;
    }
    /// The application went to the background: frames stop.
    void pause() { paused_ = true; }
    /// Back in the foreground at `now`: the next tick measures from here.
    void resume(double now) { start(now); }
    bool paused() const { return paused_; }
    /// Seconds to wait after a frame that took `frameSeconds` so that frames come `1 / fps` apart; 0 when
    /// `fps` is not positive (as fast as possible) or the frame was long enough.
    static double waitFor(double frameSeconds, int fps) {
        if (fps <= 0) return 0;
        double wait = 1.0 / fps - frameSeconds;
        return wait > 0 ? wait : 0;
    }

  private:
    double last_ = 0;
    bool paused_ = false;
};

}  // namespace engine
