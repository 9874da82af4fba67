/*
 * Brings the character panel in line with the save by turning the owned list and the equipped id
 * into a status on each cell. Cells are created when `updateUI` finds the grid empty and are
 * reused afterwards. They call back into the panel for the avatar preview, the purchase dialog and
 * the unequipping of the whole set. After a purchase the dialog calls `updateUI` again, which
 * moves the bought cell to owned.
 */
#include "game/screens/PanelCharacter.h"

#include <charconv>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "game/progress/GameConstant.h"
#include "game/screens/CharacterConfirmDialog.h"
#include "game/screens/CharacterUI.h"

namespace game {

using engine::Entity;
using engine::Log;

// Splits the list at each semicolon, keeping order and duplicates: "0;3;1;" gives 0, 3 and 1. A
// bad entry is logged and dropped without stopping the ones after it.
std::vector<int> PanelCharacter::ownedCharacterIds() {
    std::string list = GameConstant::getPurchasedCharacter();
    std::vector<int> ids;
    size_t begin = 0;
    while (begin < list.size()) {
        size_t end = list.find(';', begin);
        // A last entry without a separator runs to the end of the string; `begin` then passes the
        // size and the loop ends.
        if (end == std::string::npos) end = list.size();
        std::string_view entry(list.data() + begin, end - begin);
        int id = 0;
        auto [ptr, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), id);
        // `from_chars` reports success even when it stops early, so the end pointer is checked
        // too: "12a" parses as 12 but stops at the "a" and is refused.
        if (ec == std::errc() && ptr == entry.data() + entry.size() && !entry.empty())
            ids.push_back(id);
        else
            Log::error("owned characters: entry '" + std::string(entry) + "' of \"" + list +
                       "\" is not a character id; ignored");
        begin = end + 1;
    }
    return ids;
}

void PanelCharacter::buildCells() {
    characterList.clear();
    if (!gunInventoryObjectTemplate) {
        Log::error("PanelCharacter: gunInventoryObjectTemplate is not set; no cells");
        return;
    }
    // The index is the character id, so cell 3 takes price 3 and animation 3. A template without a
    // CharacterUI would fail for each cell alike, so the first failure destroys its cell and ends
    // the loop.
    for (int i = 0; i < maxItems; ++i) {
        Entity* cell = engine().instantiate(gunInventoryObjectTemplate, {0, 0, 0}, 0, gunGrid.get());
        CharacterUI* ui = cell ? cell->get<CharacterUI>() : nullptr;
        if (!ui) {
            Log::error("PanelCharacter: the cell template '" + gunInventoryObjectTemplate->name() +
                       "' gives no CharacterUI");
            if (cell) engine().destroy(cell);
            return;
        }
        cell->setLocalPosition({0, 0, 0});
        ui->setCharacterID(i);
        size_t k = static_cast<size_t>(i);
        if (k < characterPrice.size())
            ui->setCharPrice(characterPrice[k]);
        else
            Log::error("PanelCharacter: no price for character " + std::to_string(i));
        // `updateUI` touches only owned or equipped cells and sets none back to not owned, so this
        // is where that state comes from.
        ui->setStatus(CharacterUI::kNotOwned);
        characterList.push_back(cell);
    }
}

void PanelCharacter::updateUI() {
    if (!gunGrid) {
        Log::error("PanelCharacter: gunGrid is not set");
        return;
    }
    if (gunGrid->children().empty()) buildCells();
    if (lblMoney) lblMoney->setText(std::to_string(GameConstant::getTotalMoney()));

    Log::info("characterListString  " + GameConstant::getPurchasedCharacter());
    int equipped = GameConstant::getEquipedCharacter();
    for (int owned : ownedCharacterIds()) {
        Log::info("check gunArray  " + std::to_string(owned));
        for (const engine::Ref<Entity>& cell : characterList) {
            CharacterUI* ui = cell ? cell->get<CharacterUI>() : nullptr;
            if (!ui) continue;
            // The equipped test comes second so that it wins when both match. With "0;3;" owned
            // and 3 equipped, cell 0 ends as owned, while cell 3 becomes owned and then equipped
            // in the second pass.
            if (ui->id == owned) ui->setStatus(CharacterUI::kOwned);
            if (ui->id == equipped) ui->setStatus(CharacterUI::kEquipped);
        }
    }
    // New cells all start at the same local position, so the grid lays them out once they exist.
    if (auto* grid = gunGrid->get<engine::Grid>()) grid->reposition();
}

void PanelCharacter::showConfirmDialog(int price, int charID) {
    if (confirmDialog)
        confirmDialog->show(price, charID);
    else
        Log::error("PanelCharacter: confirmDialog is not set");
}

void PanelCharacter::updateCharAvatar(int charID) {
    Log::info("charID  " + std::to_string(charID));
    size_t k = static_cast<size_t>(charID);
    // Both lists must cover the id, so the avatar never changes without its name: with 5
    // animations and 4 names, id 4 changes neither.
    if (charID < 0 || k >= characterSkeletonAssetList.size() || k >= characterName.size()) {
        Log::error("PanelCharacter: no avatar or name for character " + std::to_string(charID));
        return;
    }
    if (charAvatarAnimation) charAvatarAnimation->setSkeletonData(characterSkeletonAssetList[k]);
    if (lblCharName) lblCharName->setText(characterName[k]);
}

// Changes only the cells: the equipped id in the save stays until some cell is equipped again.
// Cells not owned ignore the call.
void PanelCharacter::unequipallguns() {
    for (const engine::Ref<Entity>& cell : characterList)
        if (CharacterUI* ui = cell ? cell->get<CharacterUI>() : nullptr) ui->unEquip();
}

void PanelCharacter::registerType() {
    engine::TypeBuilder<PanelCharacter>("PanelCharacter")
        .field("confirmDialog", &PanelCharacter::confirmDialog)
        .field("gunGrid", &PanelCharacter::gunGrid)
        .field("maxItems", &PanelCharacter::maxItems)
        .field("gunInventoryObjectTemplate", &PanelCharacter::gunInventoryObjectTemplate)
        .field("charAvatarAnimation", &PanelCharacter::charAvatarAnimation)
        .field("characterSkeletonAssetList", &PanelCharacter::characterSkeletonAssetList)
        .field("characterPrice", &PanelCharacter::characterPrice)
        .field("characterName", &PanelCharacter::characterName)
        .field("lblMoney", &PanelCharacter::lblMoney)
        .field("lblCharName", &PanelCharacter::lblCharName)
        .op("updateUI", &PanelCharacter::updateUI)
        .op("unequipallguns", &PanelCharacter::unequipallguns);
}

}  // namespace game
