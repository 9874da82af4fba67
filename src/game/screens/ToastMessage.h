// The game's single short-lived text pop-up: pops in with its text and closes itself 3 seconds after the
// last time it was shown.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace game {

class ToastMessage : public engine::Component {
  public:
    /// Seconds of game time from the last `show` to the close.
    static constexpr float kShowSeconds = 3.0f;

    /// The entity whose label shows the toast's text (set in the scene).
    engine::Ref<engine::Entity> msg;

    /// Shows `text`, popping in again, and restarts the close timer.
    void show(const std::string& text);
    /// Shrinks the toast away; scheduled by `show` under this name.
    void closeToast();

    /// Registers the class and its content fields with the content loader.

    static void registerType();
};

}  // namespace game
