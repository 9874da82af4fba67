#include "engine/input/SdlHaptics.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A phone's browser lends the page its vibrator, by length only, and only once the player has touched the
// page (earlier calls are refused with a console warning, so they are not made).
EM_JS(void, slowshot_page_vibrate, (int milliseconds), {
    if (typeof navigator === typeof undefined || !navigator.vibrate) return;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    navigator.vibrate(milliseconds);
});
#endif

namespace engine {

namespace {
constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;

Uint32 milliseconds(float seconds) { return static_cast<Uint32>(std::lround(seconds * 1000.0f)); }
}  // namespace

SdlHaptics::SdlHaptics() {
    started_ = SDL_InitSubSystem(kSubsystems) == 0;
    if (!started_) Log::info(std::string("haptics: none (") + SDL_GetError() + ")");
}

SdlHaptics::~SdlHaptics() {
    close();
    if (started_) SDL_QuitSubSystem(kSubsystems);
}

void SdlHaptics::close() {
    if (controller_) SDL_GameControllerClose(controller_);
    if (haptic_) SDL_HapticClose(haptic_);
    controller_ = nullptr;
    haptic_ = nullptr;
}

bool SdlHaptics::findDevice() {
    if (!started_) return false;
    if (controller_ && !SDL_GameControllerGetAttached(controller_)) close();
    if (controller_ || haptic_) return true;
    // Opening a device can take a while; look again only when something was plugged in or out.
    int joysticks = SDL_NumJoysticks(), haptics = SDL_NumHaptics();
    if (joysticks == seenJoysticks_ && haptics == seenHaptics_) return false;
    seenJoysticks_ = joysticks;
    seenHaptics_ = haptics;
    for (int i = 0; i < joysticks && !controller_; ++i) {
        if (!SDL_IsGameController(i)) continue;
        controller_ = SDL_GameControllerOpen(i);
        if (controller_ && !SDL_GameControllerHasRumble(controller_)) {
            SDL_GameControllerClose(controller_);
            controller_ = nullptr;
        }
    }
    for (int i = 0; i < haptics && !controller_ && !haptic_; ++i) {
        haptic_ = SDL_HapticOpen(i);
        if (haptic_ && (SDL_HapticRumbleSupported(haptic_) != SDL_TRUE || SDL_HapticRumbleInit(haptic_) != 0)) {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
    }
    // SDL may know no name for a device.
    const char* device = controller_ ? SDL_GameControllerName(controller_)
                         : haptic_   ? SDL_HapticName(SDL_HapticIndex(haptic_))
                                     : nullptr;
    if (controller_ || haptic_) Log::info(std::string("haptics: ") + (device ? device : "a device without a name"));
    return controller_ || haptic_;
}

void SdlHaptics::rumble(float strength, float seconds) {
    if (!findDevice()) {
#ifdef __EMSCRIPTEN__
        slowshot_page_vibrate(static_cast<int>(milliseconds(seconds)));
#endif
        return;
    }
    if (controller_) {
        auto level = static_cast<Uint16>(std::lround(strength * 0xFFFF));
        // Both motors: the low one gives the thump, the high one the edge.
        if (SDL_GameControllerRumble(controller_, level, level, milliseconds(seconds)) != 0) close();
    } else if (SDL_HapticRumblePlay(haptic_, strength, milliseconds(seconds)) != 0) {
        // A device that refuses is let go; once the devices change, the next rumble looks again.
        close();
    }
}

void SdlHaptics::stop() {
    if (controller_) SDL_GameControllerRumble(controller_, 0, 0, 0);
    if (haptic_) SDL_HapticRumbleStop(haptic_);
#ifdef __EMSCRIPTEN__
    if (!controller_ && !haptic_) slowshot_page_vibrate(0);
#endif
}

}  // namespace engine
