#include "game/screens/FPSDisplay.h"

#include <cstdio>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/ui/Gui.h"

namespace game {

void FPSDisplay::update() { deltaTime += (engine().time().unscaledDeltaTime - deltaTime) * kSmoothing; }

std::string FPSDisplay::text() const {
    char buffer[64];
    double fps = deltaTime > 0 ? 1.0 / deltaTime : 0.0;
    std::snprintf(buffer, sizeof buffer, "%.1f ms (%.0f fps)", deltaTime * 1000.0, fps);
    return buffer;
}

void FPSDisplay::onGui(engine::Gui& gui) {
    int height = gui.screenHeight() * 2 / 100;
    engine::GuiStyle style;
    style.fontSize = height;
    // The bottom-right corner is the one no control of any screen reaches to the edge: the pause button and
    // the money sit at the top left, the settings button at the top right.
    style.alignment = engine::Alignment::LOWER_RIGHT;
    style.textColor = {1, 1, 1, 1};
    const float w = static_cast<float>(gui.screenWidth()), h = static_cast<float>(gui.screenHeight());
    gui.label({0, h - static_cast<float>(height), w, static_cast<float>(height)}, text(), style);
}

void FPSDisplay::registerType() { engine::TypeBuilder<FPSDisplay>("FPSDisplay"); }

}  // namespace game
