// Stage 1 of the frame for the outside services: the ad network's video counts down on real time and its
// queued events reach their handlers, on the main thread, between frames.
#pragma once

#include "engine/core/System.h"

namespace engine {

class ServicesSystem : public System {
  public:
    /// After input (-1000) has read the frame's events and before the UI (-900) turns presses into clicks:
    /// a reward that is due lands before a click in the same frame can leave the screen that asked for it.
    static constexpr int kOrder = -950;
    int order() const override { return kOrder; }

    void beginFrame(Engine& engine) override;
};

}  // namespace engine
