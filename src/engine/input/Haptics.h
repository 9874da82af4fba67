// The platform's haptics: short rumbles that the game asks for at the moments it wants felt. A backend
// drives the device (a phone's vibrator, a game controller's motors) or nothing at all; the system only
// keeps every request inside what a device may be asked, and stops a rumble when the application goes to
// the background.
//
// Nothing installs it without a window: a headless run has no haptics, and `in` reads null there.
#pragma once

#include <memory>

#include "engine/core/System.h"

namespace engine {

class HapticsBackend {
  public:
    virtual ~HapticsBackend() = default;
    /// Short name for logs ("SDL", "none").
    virtual const char* name() const = 0;
    /// Starts a rumble at `strength` (0 < strength ≤ 1) for `seconds` of real time (0 < seconds ≤
    /// `Haptics::kLongestRumble`), replacing a rumble under way.
    virtual void rumble(float strength, float seconds) = 0;
    /// Ends a rumble under way at once; nothing when none is.
    virtual void stop() = 0;
};

class Haptics final : public System {
  public:
    /// Longest rumble that may be asked for, seconds: a buzz marks a moment, it never runs on.
    static constexpr float kLongestRumble = 1.0f;

    explicit Haptics(std::unique_ptr<HapticsBackend> backend);

    /// The engine's haptics, or null when none is installed (headless runs, tests and tools).
    static Haptics* in(const Engine& engine);

    /// A rumble at `strength` (clamped to 0 … 1) for `seconds` of real time (at most `kLongestRumble`). A
    /// strength or length that is not above zero, or not a number, asks for nothing.
    void rumble(float strength, float seconds);
    /// The backend in use.
    const HapticsBackend& backend() const { return *backend_; }

    /// Going to the background stops a rumble under way: a phone put away must not go on buzzing.
    void applicationPause(Engine& engine, bool paused) override;

  private:
    std::unique_ptr<HapticsBackend> backend_;
};

}  // namespace engine
