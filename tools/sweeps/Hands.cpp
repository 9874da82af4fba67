#include "sweeps/Hands.h"

#include "engine/core/Engine.h"

namespace sweeps {

namespace {
// The middle of the default 1280×720 screen.
constexpr engine::Vec2 kTapSpot{640, 360};
}  // namespace

void Hands::beginFrame(engine::Engine& engine) {
    auto* input = engine.findSystem<engine::Input>();
    if (!input) return;
    if (releasePending_) {
        input->injectRelease(kTapSpot);
        releasePending_ = false;
        return;
    }
    if (planner_.decide(view_.read(engine)).action != game::AutoplayDecision::Action::TAP) return;
    input->injectPress(kTapSpot);
    releasePending_ = true;
}

}  // namespace sweeps
