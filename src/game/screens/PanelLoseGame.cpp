#include "game/screens/PanelLoseGame.h"

#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/ui/Label.h"
#include "game/screens/SceneLookup.h"

namespace game {

void PanelLoseGame::start() {
    gamecontroller = findGameController(engine(), "PanelLoseGame");
    if (gamecontroller && lblLevelName)
        lblLevelName->setText("Level " + std::to_string(gamecontroller->currentLevel));
}

void PanelLoseGame::registerType() {
    engine::TypeBuilder<PanelLoseGame>("PanelLoseGame").field("lblLevelName", &PanelLoseGame::lblLevelName);
}

}  // namespace game
