// Stage 1 of the frame for the outside services: the ad network's video counts down on real time and its
// queued events reach their handlers, on the main thread, between frames.
#pragma once

#include "engine/core/System.h"

namespace engine {

class ServicesSystem : public System {
public:
    void beginFrame(Engine& engine) override;
};

}  // namespace engine
