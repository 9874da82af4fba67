// A developer aid: the smoothed real frame time and frame rate in the top-left corner.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

class FPSDisplay : public engine::Component {
  public:
    /// Share of the way the smoothed frame time moves toward each new frame's.
    static constexpr float kSmoothing = 0.1f;

    /// Smoothed real frame time, seconds.
    float deltaTime = 0;

    /// "16.7 ms (60 fps)" for the smoothed frame time; "0 fps" before any frame has been timed.
    std::string text() const;

    void update() override;
    void onGui(engine::Gui& gui) override;

    /// Registers the class with the content loader.
    static void registerType();
};

}  // namespace game
