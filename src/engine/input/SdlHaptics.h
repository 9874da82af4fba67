// The haptics backend of the windowed game, on SDL: a game controller's rumble motors where one is
// attached, else the first haptic device that can rumble (SDL presents a phone's vibrator as one), else, in
// a browser, the page's vibrator (a phone's, by length only), and nothing at all where there is none of
// these. Devices plugged in or out while the game runs are found at the next rumble.
#pragma once

#include <SDL.h>

#include "engine/input/Haptics.h"

namespace engine {

class SdlHaptics final : public HapticsBackend {
  public:
    /// Starts SDL's game-controller and haptic subsystems; when they cannot start, every rumble is nothing
    /// (one log line says why).
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    const char* name() const override { return "SDL"; }
    void rumble(float strength, float seconds) override;
    void stop() override;

  private:
    /// Drops a device that went away, and looks for one when none is open and the devices changed since
    /// the last look. True when a device is open.
    bool findDevice();
    void close();

    bool started_ = false;
    SDL_GameController* controller_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
    /// The numbers of joysticks and haptic devices at the last look; -1 before it.
    int seenJoysticks_ = -1, seenHaptics_ = -1;
};

}  // namespace engine
