/*
 * Spreads a tap over two frames with releasePending_: one frame presses, the next only releases
 * and returns without asking a planner, so presses are at least two frames apart.
 */
#include "sweeps/Hands.h"

#include "engine/core/Engine.h"

namespace sweeps {

namespace {
// The middle of the default 1280×720 screen.
constexpr engine::Vec2 kTapSpot{640, 360};
}  // namespace

void Hands::react(double seconds) {
    // Dropping the old person first means 0 leaves none, and beginFrame then falls back to
    // planner_.
    human_.reset();
    if (seconds > 0) human_.emplace(1, game::HumanPlanner::Pace{seconds, 0, false});
}

void Hands::beginFrame(engine::Engine& engine) {
    auto* input = engine.findSystem<engine::Input>();
    if (!input) return;
    if (releasePending_) {
        input->injectRelease(kTapSpot);
        releasePending_ = false;
        return;
    }
    const game::AutoplayScreen& screen = view_.read(engine);
    game::AutoplayDecision d = human_ ? human_->decide(screen) : planner_.decide(screen);
    if (d.action != game::AutoplayDecision::Action::TAP) return;
    input->injectPress(kTapSpot);
    releasePending_ = true;
}

}  // namespace sweeps
