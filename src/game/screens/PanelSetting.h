// The settings dialog: three switches for sound effects, music and vibration, read from and written to the
// saved progress; sound and music changes reach the sound manager at once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Toggle;
}

namespace game {

class PanelSetting : public engine::Component {
  public:
    /// Vibration switch.
    engine::Ref<engine::Toggle> vibrateToggle;
    /// Sound-effects switch.
    engine::Ref<engine::Toggle> soundToggle;
    /// Music switch.
    engine::Ref<engine::Toggle> musicToggle;

    /// Sets the three switches from the stored flags, without running their change handlers.
    void init();
    /// The sound switch changed: stores it with the effects mute in one flush; off also stops the pausable
    /// effects.
    void changeSoundState();
    /// The music switch changed: stores it with the music mute in one flush.
    void changeMusicState();
    /// The vibration switch changed: stores it (nothing else reads it).
    void changeVibrateState();

    void start() override { init(); }

    /// Registers the class and its content fields with the content loader.
    static void registerType();
};

}  // namespace game
