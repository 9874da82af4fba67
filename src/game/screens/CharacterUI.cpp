/*
 * Turns a touch on a character cell into a purchase dialog or a change of the equipped character.
 * The panel gives each new cell its id, price and first status, then repeats the status whenever
 * it refreshes from the save. A touch goes back through the panel, which resets the other cells
 * before this one equips itself. The status step is also what writes the choice to the save.
 */
#include "game/screens/CharacterUI.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/audio/SoundManager.h"
#include "game/course/LevelRun.h"
#include "game/progress/GameConstant.h"
#include "game/screens/PanelCharacter.h"
#include "game/screens/SceneLookup.h"

namespace game {

using engine::Log;

PanelCharacter* CharacterUI::panel() {
    groupInventory = findComponentInScene<PanelCharacter>(engine());
    if (!groupInventory) Log::error("CharacterUI: no PanelCharacter in the scene");
    return groupInventory.get();
}

engine::Button* CharacterUI::button() {
    inventoryBackground = get<engine::Button>();
    if (!inventoryBackground) Log::error("CharacterUI on '" + entity().name() + "': no Button on the cell");
    return inventoryBackground.get();
}

// The id is kept even when no animation exists for it, so the cell can still be priced and bought:
// with 3 animations, ids 0 to 2 show one and id 3 is only logged.
void CharacterUI::setCharacterID(int value) {
    id = value;
    size_t k = static_cast<size_t>(value);
    if (value >= 0 && k < skeletonDataList.size()) {
        if (charAnimation) charAnimation->setSkeletonData(skeletonDataList[k]);
    } else {
        Log::error("CharacterUI: no animation for character " + std::to_string(value));
    }
    Log::info("value  " + std::to_string(value));
}

void CharacterUI::setCharPrice(int value) {
    mPrice = value;
    if (lblStatus) lblStatus->setText(std::to_string(value) + " $");
    Log::info("charPrice  " + std::to_string(value));
}

// `kNotOwned` matches neither branch, so the label keeps the price that `setCharPrice` wrote. The
// equipped branch uses `id`, which must therefore be set before the status.
void CharacterUI::setStatus(int value) {
    mStatus = value;
    if (value == kEquipped) {
        if (PanelCharacter* p = panel()) p->updateCharAvatar(id);
        if (engine::Button* b = button()) b->setNormalSprite(equipSpriteName);
        GameConstant::setEquipedCharacter(id);
        if (lblStatus) lblStatus->setText("Equiped");
    } else if (value == kOwned) {
        // Bought and waiting to be worn: a blank cell would read as one that cannot be had.
        if (lblStatus) lblStatus->setText("Owned");
    }
    Log::info("mStatus  " + std::to_string(value));
}

void CharacterUI::click() {
    SoundManager::PlaySound("metalClick", true);
    PanelCharacter* p = panel();
    if (!p) return;
    p->updateCharAvatar(id);
    if (mStatus == kNotOwned) {
        p->showConfirmDialog(mPrice, id);
        return;
    }
    // The order matters: `unequipallguns` also turns this cell back to owned, so equipping first
    // would lose its label and sprite at once.
    p->unequipallguns();
    setStatus(kEquipped);
    levelRun = LevelRun::find(engine(), "CharacterUI");
    if (levelRun) levelRun->reInitPlayer();
}

void CharacterUI::unEquip() {
    // Leaving here keeps the price on the label and keeps `click` on its purchase path.
    if (mStatus == kNotOwned) return;
    setStatus(kOwned);
    // `setStatus` changes the sprite only when equipping, so the plain one is put back here.
    if (engine::Button* b = button()) b->setNormalSprite(unequipSpriteName);
}

void CharacterUI::registerType() {
    engine::TypeBuilder<CharacterUI>("CharacterUI")
        .field("skeletonDataList", &CharacterUI::skeletonDataList)
        .field("lblStatus", &CharacterUI::lblStatus)
        .field("charAnimation", &CharacterUI::charAnimation)
        .field("equipSpriteName", &CharacterUI::equipSpriteName)
        .field("unequipSpriteName", &CharacterUI::unequipSpriteName)
        .op("click", &CharacterUI::click);
}

}  // namespace game
