// The vibration setting applied: the moments the game wants felt (a kill, an explosion, the player's
// death) as rumbles of the platform's haptics, while the save's vibration switch is on.
//
// Floor: the save's floor, beside the switch it reads; every floor that has a moment to be felt calls it.
#pragma once

namespace engine {
class Engine;
}

namespace game {

class Vibration {
  public:
    /// The moments that rumble, from the lightest to the heaviest.
    enum class Moment { KILL, EXPLOSION, DEATH };
    /// Strength (0 … 1) and real seconds of each moment's rumble: a kill a short tick that a run of them
    /// does not blur, a blast a thump, a death the longest and strongest, as it ends the attempt.
    struct Pulse {
        float strength, seconds;
    };
    static constexpr Pulse kKill{0.35f, 0.06f};
    static constexpr Pulse kExplosion{0.8f, 0.22f};
    static constexpr Pulse kDeath{1.0f, 0.4f};
    static constexpr Pulse pulseOf(Moment moment) {
        return moment == Moment::KILL ? kKill : moment == Moment::EXPLOSION ? kExplosion : kDeath;
    }

    /// Rumbles `engine`'s haptics for `moment` when vibration is on; nothing when it is off or the engine
    /// has no haptics (headless runs, tests, tools).
    static void feel(engine::Engine& engine, Moment moment);
};

}  // namespace game
