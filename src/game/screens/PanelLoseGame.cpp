/*
 * Takes the level number from the scene controller at start; without a controller or a label the
 * text stays as it was.
 */
#include "game/screens/PanelLoseGame.h"

#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/ui/Label.h"
#include "game/course/LevelRun.h"

namespace game {

void PanelLoseGame::start() {
    levelRun = LevelRun::find(engine(), "PanelLoseGame");
    if (levelRun && lblLevelName)
        lblLevelName->setText("Level " + std::to_string(levelRun->level()));
}

void PanelLoseGame::registerType() {
    engine::TypeBuilder<PanelLoseGame>("PanelLoseGame").field("lblLevelName", &PanelLoseGame::lblLevelName);
}

}  // namespace game
