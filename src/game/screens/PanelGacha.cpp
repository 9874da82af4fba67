#include "game/screens/PanelGacha.h"

#include <algorithm>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/services/Services.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/ui/Label.h"
#include "game/audio/SoundManager.h"
#include "game/course/LevelRun.h"
#include "game/progress/GameConstant.h"
#include "game/screens/GachaConfirmDialog.h"
#include "game/screens/PanelCharacter.h"
#include "game/screens/SlotGacha.h"
#include "game/screens/UIScaleAnimation.h"

namespace game {

using engine::Entity;
using engine::Log;

int PanelGacha::resultSlotFor(int r) {
    // Upper bounds of the draw (exclusive) and the slot they give: 21, 20, 20, 15, 10, 5, 5 and 4 in 100.
    static constexpr std::pair<int, int> kTable[] = {{21, 3}, {41, 1}, {61, 2}, {76, 5},
                                                     {86, 7}, {91, 4}, {96, 8}, {100, 6}};
    if (r < 0) return 0;
    for (auto [below, slotNumber] : kTable)
        if (r < below) return slotNumber;
    return 0;
}

int PanelGacha::drawResultSlot(engine::Random& random) { return resultSlotFor(random.range(0, 100)); }

Entity* PanelGacha::slot(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= slotList.size() || !slotList[static_cast<size_t>(index)]) {
        Log::error("PanelGacha: slotList has no slot " + std::to_string(index + 1) + " (it holds " +
                   std::to_string(slotList.size()) + ")");
        return nullptr;
    }
    return slotList[static_cast<size_t>(index)].get();
}

void PanelGacha::updateUI() {
    int n = static_cast<int>(charSkeletonAssetList.size());
    std::vector<int> owned = PanelCharacter::ownedCharacterIds();
    bool allOwned = true;
    for (int id = 0; id < n; ++id)
        if (std::find(owned.begin(), owned.end(), id) == owned.end()) {
            GameConstant::setGachaCharacter(id);
            allOwned = false;
            break;
        }
    int prize = GameConstant::getGachaCharacter();
    if (charAvatarAnimation && prize >= 0 && prize < n)
        charAvatarAnimation->setSkeletonData(charSkeletonAssetList[static_cast<size_t>(prize)]);

    // Every id owned, rather than the owned list's length: a list with a repeated entry must not keep the
    // character slot paying out characters that are owned already.
    if (allOwned) {
        if (charAvatarAnimation) charAvatarAnimation->entity().setActive(false);
        if (Entity* s = slot(kCharacterSlot - 1)) {
            if (Entity* cash = s->findChild("cash"))
                cash->setActive(true);
            else
                Log::error("PanelGacha: slot " + std::to_string(kCharacterSlot) + " has no child named cash");
            if (auto* prizeSlot = s->get<SlotGacha>()) {
                prizeSlot->slotType = SlotGacha::SLOT_TYPE::MONEY;
                prizeSlot->amount = static_cast<float>(kCashPrize);
            }
            // The caption follows the prize, in the money slots' own form.
            Entity* caption = s->findChild("Amount");
            if (auto* text = caption ? caption->get<engine::Label>() : nullptr)
                text->setText("+ " + std::to_string(kCashPrize));
        }
    }
    if (lblMoney) lblMoney->setText(std::to_string(GameConstant::getTotalMoney()));
    if (lblTicket) lblTicket->setText(std::to_string(GameConstant::getTotalTicket()));
    levelRun = LevelRun::find(engine(), "PanelGacha");
    if (levelRun) levelRun->updateUI();
    // A spin cut short by a kill or a scene load has its ticket spent: it ends here with its prize.
    if (!startSpin && GameConstant::getGachaSpin() > 0) {
        resultSlot = GameConstant::getGachaSpin();
        finishSpin();
    }
}

void PanelGacha::clickSpin() {
    SoundManager::PlaySound("metalClick", true);
    if (GameConstant::getTotalTicket() <= 0) {
        if (!levelRun) levelRun = LevelRun::find(engine(), "PanelGacha");
        if (levelRun) levelRun->showToast("Need More Ticket");
        return;
    }
    if (startSpin) return;
    engine::Services::analytics().logEvent("Spin", "spin", 1);
    // The ticket and the slot the spin stops on are stored together: a kill during the spin leaves its
    // prize to be paid at the next opening, never a ticket spent for nothing.
    GameConstant::Batch spin;
    GameConstant::addTicket(-1);
    updateUI();
    startSpin = true;
    delayCount = 0;
    stepCount = 0;
    if (selectedSlot) selectedSlot->setActive(true);
    moveMarker();
    spinDelay = kFastStepSeconds;
    round = 1;
    resultSlot = drawResultSlot(engine().random());
    GameConstant::setGachaSpin(resultSlot);
    Log::info("resultSlot " + std::to_string(resultSlot));
}

void PanelGacha::moveMarker() {
    Entity* s = slot(stepCount);
    if (selectedSlot && s) selectedSlot->setLocalPosition(s->localPosition());
}

void PanelGacha::update() {
    if (!startSpin) return;
    delayCount += engine().time().deltaTime;
    if (delayCount < spinDelay) return;
    delayCount = 0;
    if (stepCount < kSlotCount - 1) {
        ++stepCount;
    } else {
        stepCount = 0;
        ++round;
        spinDelay = round == maxRound ? kSlowStepSeconds : spinDelay * static_cast<float>(round) * 0.5f;
    }
    moveMarker();
    SoundManager::PlaySound("spinSound", true);
    if (stepCount == resultSlot - 1 && round == maxRound) finishSpin();
}

void PanelGacha::finishSpin() {
    startSpin = false;
    Entity* s = slot(resultSlot - 1);
    auto* prize = s ? s->get<SlotGacha>() : nullptr;
    auto* dialog = resultDialog ? resultDialog->get<GachaConfirmDialog>() : nullptr;
    if (!prize || !dialog) {
        Log::error("PanelGacha: the spin stopped on slot " + std::to_string(resultSlot) +
                   (prize ? "" : ", which has no SlotGacha") + (dialog ? "" : "; no result dialog") +
                   "; no prize");
        return;
    }
    dialog->slotType = prize->slotType;
    dialog->amount = static_cast<int>(prize->amount);
    {
        // The prize and the end of the spin are one write; the spin is closed first, so that the panel
        // refreshed by the prize does not end it once more.
        GameConstant::Batch paid;
        GameConstant::setGachaSpin(0);
        dialog->showResult();
    }
    if (auto* anim = resultDialog->get<UIScaleAnimation>()) anim->open();
    SoundManager::PlaySound("reward", true);
}

void PanelGacha::registerType() {
    engine::TypeBuilder<PanelGacha>("PanelGacha")
        .field("lblMoney", &PanelGacha::lblMoney)
        .field("lblTicket", &PanelGacha::lblTicket)
        .field("resultDialog", &PanelGacha::resultDialog)
        .field("maxRound", &PanelGacha::maxRound)
        .field("slotList", &PanelGacha::slotList)
        .field("charSkeletonAssetList", &PanelGacha::charSkeletonAssetList)
        .field("charAvatarAnimation", &PanelGacha::charAvatarAnimation)
        .field("selectedSlot", &PanelGacha::selectedSlot)
        .op("updateUI", &PanelGacha::updateUI)
        .op("clickSpin", &PanelGacha::clickSpin);
}

}  // namespace game
