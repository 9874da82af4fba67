// The frame's clocks: scaled game time, real time, the fixed physics step and the frame counter.
#pragma once

#include <algorithm>
#include <cstdint>

namespace engine {

struct Time {
    /// Multiplier of game time; 1 is normal, 0.3 is slow motion, 0 stops game time.
    float timeScale = 1.0f;
    /// Seconds of game time per physics step (0.02 in normal play).
    float fixedDeltaTime = 0.02f;
    /// Longest real frame counted, in seconds; longer frames (a hitch, a debugger) count as this long.
    float maximumDeltaTime = 1.0f / 3.0f;

    /// Seconds of game time this frame: min(real frame, maximumDeltaTime) * timeScale.
    /// Inside fixed-update hooks and physics events this reads the fixed step instead.
    float deltaTime = 0;
    /// Seconds of real time this frame, unscaled and unclamped.
    float unscaledDeltaTime = 0;
    /// Seconds of game time since the engine started.
    double time = 0;
    /// Seconds of real time since the engine started.
    double unscaledTime = 0;
    /// Frames completed before this one; 0 during the first frame.
    int64_t frameCount = 0;
    /// True while fixed-update hooks and physics events run.
    bool inFixedStep = false;
    /// Seconds of real time for which game time still stands still (a hit-stop). Each frame that begins
    /// with some left has a deltaTime of 0 and no physics step, and counts its real time off it.
    /// `timeScale` is never touched, so whatever scale is in force when the hold ends (or was set during
    /// it) carries on exactly. Written through `hold`.
    float heldSeconds = 0;
    /// True during a frame that a hold stands still (its deltaTime is 0 for that reason).
    bool held = false;

    /// Stands game time still for `seconds` of real time from the next frame on. Holds do not add up: the
    /// longer of the one left and the one asked for wins; one longer than `kLongestHold` is cut to it.
    /// Zero, negative and NaN do nothing.
    void hold(float seconds) {
        if (seconds > heldSeconds) heldSeconds = std::min(seconds, kLongestHold);
    }
    /// Longest hold, seconds: a hold is a beat, never a pause (that is `timeScale` 0).
    static constexpr float kLongestHold = 1.0f;
};

}  // namespace engine
