// The world camera: an orthographic view centred on its entity's position, `height` world units tall.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Component {
  public:
    /// World units from the bottom to the top of the screen.
    float height = 10.0f;
    /// Colour the frame is cleared to before anything is drawn.
    Color backgroundColor = Color::rgb(0x1b1f3b);

    void onEnable() override;
    void onDisable() override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();
};

}  // namespace engine
