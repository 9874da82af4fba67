#include "game/progress/Vibration.h"

#include "engine/core/Engine.h"
#include "engine/input/Haptics.h"
#include "game/progress/GameConstant.h"

namespace game {

void Vibration::feel(engine::Engine& engine, Moment moment) {
    engine::Haptics* haptics = engine::Haptics::in(engine);
    // The setting is read at each moment: a switch turned off mid-run stops the very next rumble.
    if (!haptics || !GameConstant::isVibrateOn()) return;
    Pulse pulse = pulseOf(moment);
    haptics->rumble(pulse.strength, pulse.seconds);
}

}  // namespace game
