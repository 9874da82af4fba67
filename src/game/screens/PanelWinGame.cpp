#include "game/screens/PanelWinGame.h"

#include <algorithm>
#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/ui/Label.h"
#include "game/progress/GameConstant.h"

namespace game {

void PanelWinGame::start() {
    if (lblLevel) lblLevel->setText("Level " + std::to_string(GameConstant::getCurrentLevel()));
}

void PanelWinGame::setKillCount(int killCount) {
    if (lblKillCount) lblKillCount->setText("x " + std::to_string(killCount));
}

void PanelWinGame::setMoney(int money) {
    targetMoney = static_cast<float>(money);
    startCountMoney = true;
}

void PanelWinGame::update() {
    if (!startCountMoney) return;
    timerFloat += engine().time().deltaTime;
    countMoney = targetMoney * std::clamp(timerFloat, 0.0f, 1.0f);
    if (lblMoney) lblMoney->setText("+ " + std::to_string(static_cast<int>(countMoney)));
    if (countMoney >= targetMoney) {
        countMoney = targetMoney;
        startCountMoney = false;
    }
}

void PanelWinGame::registerType() {
    engine::TypeBuilder<PanelWinGame>("PanelWinGame")
        .field("lblMoney", &PanelWinGame::lblMoney)
        .field("lblKillCount", &PanelWinGame::lblKillCount)
        .field("lblLevel", &PanelWinGame::lblLevel);
}

}  // namespace game
