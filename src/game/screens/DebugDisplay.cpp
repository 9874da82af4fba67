/*
 * Draws one shared string across the full screen width in the GUI pass. The text is static, so
 * `showDebugText` needs no instance and may be called before `install` has created the overlay.
 */
#include "game/screens/DebugDisplay.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/ui/Gui.h"
#include "game/screens/FPSDisplay.h"

namespace game {

std::string DebugDisplay::debugText;

void DebugDisplay::showDebugText(const std::string& log) { debugText = log; }

void DebugDisplay::install(engine::Engine& engine) {
    engine::Entity* e = engine.createEntity("DebugOverlay");
    e->add<DebugDisplay>();
    e->add<FPSDisplay>();
    engine.keepAlive(e);
}

void DebugDisplay::onGui(engine::Gui& gui) {
    // Integer division rounds down: a screen 1920 pixels high gives a band and font of 38.
    int height = gui.screenHeight() / kHeightDivisor;
    engine::GuiStyle style;
    style.fontSize = height;
    style.alignment = engine::Alignment::UPPER_LEFT;
    style.textColor = {1, 1, 1, 1};
    gui.label({0, kTop, static_cast<float>(gui.screenWidth()), static_cast<float>(height)}, debugText, style);
}

void DebugDisplay::registerType() { engine::TypeBuilder<DebugDisplay>("DebugDisplay"); }

}  // namespace game
