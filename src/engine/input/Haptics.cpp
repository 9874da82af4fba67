#include "engine/input/Haptics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

Haptics::Haptics(std::unique_ptr<HapticsBackend> backend) : backend_(std::move(backend)) {}

Haptics* Haptics::in(const Engine& engine) { return engine.findSystem<Haptics>(); }

void Haptics::rumble(float strength, float seconds) {
    // `!(x > 0)` also refuses NaN, which no clamp would turn into a request a device can take.
    if (!(strength > 0) || !(seconds > 0)) return;
    backend_->rumble(std::min(strength, 1.0f), std::min(seconds, kLongestRumble));
}

void Haptics::applicationPause(Engine&, bool paused) {
    if (paused) backend_->stop();
}

}  // namespace engine
