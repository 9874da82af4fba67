// A developer aid: one line of diagnostic text drawn over the game by the GUI pass. Any code may set the
// text; it stays until replaced.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Engine;
}

namespace game {

class DebugDisplay : public engine::Component {
  public:
    /// Pixels from the top of the screen to the text band.
    static constexpr float kTop = 150;
    /// The band's height (and the font size) is the screen height divided by this.
    static constexpr int kHeightDivisor = 50;

    /// The text on screen, shared by the whole program; initially empty.
    static std::string debugText;

    /// Replaces the text on screen.
    static void showDebugText(const std::string& log);

    /// Adds an entity that survives scene loads with this overlay and the frame-rate display; call once,
    /// before the first scene loads (the app does for `--debug-overlay` and in debug builds).
    static void install(engine::Engine& engine);

    void onGui(engine::Gui& gui) override;

    /// Registers the class with the content loader.
    static void registerType();
};

}  // namespace game
