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
    style.alignment = engine::Alignment::UPPER_LEFT;
    style.textColor = {1, 1, 1, 1};
    gui.label({0, 0, static_cast<float>(gui.screenWidth()), static_cast<float>(height)}, text(), style);
}

void FPSDisplay::registerType() { engine::TypeBuilder<FPSDisplay>("FPSDisplay"); }

}  // namespace game
