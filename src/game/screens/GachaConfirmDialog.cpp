/*
 * Pays out a gacha prize and shows it in the same step. `slotType` and `amount` must be set before
 * `showResult`, which switches to the matching content, writes the prize to the save and only then
 * refreshes the panel. Each call pays again, so it belongs to one spin only. For a character the
 * id comes from the save and `amount` is not used.
 */
#include "game/screens/GachaConfirmDialog.h"

#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "game/progress/GameConstant.h"
#include "game/screens/PanelGacha.h"

namespace game {

using engine::Log;

// Compares addresses, not the entities referred to, so `group` must be one of the three members
// itself; a copy of one would match none and hide all three.
void GachaConfirmDialog::showOnly(const engine::Ref<engine::Entity>& group) {
    for (const engine::Ref<engine::Entity>* g : {&groupMoney, &groupTicket, &groupCharacter})
        if (*g) (*g)->setActive(g == &group);
}

void GachaConfirmDialog::refreshPanel() {
    if (panelGacha)
        panelGacha->updateUI();
    else
        Log::error("GachaConfirmDialog: panelGacha is not set");
}

void GachaConfirmDialog::showResult() {
    switch (slotType) {
        case SlotGacha::SLOT_TYPE::MONEY:
            showOnly(groupMoney);
            if (moneyAmount) moneyAmount->setText("+ " + std::to_string(amount));
            GameConstant::addMoney(amount);
            refreshPanel();
            break;
        case SlotGacha::SLOT_TYPE::TICKET:
            showOnly(groupTicket);
            if (ticketAmount) ticketAmount->setText("+ " + std::to_string(amount));
            GameConstant::addTicket(amount);
            refreshPanel();
            break;
        case SlotGacha::SLOT_TYPE::CHARACTER: {
            showOnly(groupCharacter);
            int id = GameConstant::getGachaCharacter();
            // An earlier result may have left another picture active, so all are hidden before one
            // is shown.
            for (const engine::Ref<engine::Entity>& picture : characterList)
                if (picture) picture->setActive(false);
            // A missing picture does not cost the player the prize: with 8 pictures id 8 is only
            // logged, and the purchase below still stores it.
            if (id >= 0 && static_cast<size_t>(id) < characterList.size() &&
                characterList[static_cast<size_t>(id)])
                characterList[static_cast<size_t>(id)]->setActive(true);
            else
                Log::error("GachaConfirmDialog: no prize picture for character " + std::to_string(id));
            GameConstant::purchaseCharacter(id);
            refreshPanel();
            break;
        }
    }
}

void GachaConfirmDialog::registerType() {
    engine::TypeBuilder<GachaConfirmDialog>("GachaConfirmDialog")
        .field("groupMoney", &GachaConfirmDialog::groupMoney)
        .field("groupTicket", &GachaConfirmDialog::groupTicket)
        .field("groupCharacter", &GachaConfirmDialog::groupCharacter)
        .field("moneyAmount", &GachaConfirmDialog::moneyAmount)
        .field("ticketAmount", &GachaConfirmDialog::ticketAmount)
        .field("characterList", &GachaConfirmDialog::characterList)
        .field("panelGacha", &GachaConfirmDialog::panelGacha);
}

}  // namespace game
