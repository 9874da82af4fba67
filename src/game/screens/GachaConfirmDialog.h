// The gacha's result dialog: stores the prize the spin stopped on and shows it (money, tickets or the
// character won).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "game/screens/SlotGacha.h"

namespace engine {
class Label;
}

namespace game {

class PanelGacha;

class GachaConfirmDialog : public engine::Component {
  public:
    /// Kind of the prize shown.
    SlotGacha::SLOT_TYPE slotType = SlotGacha::SLOT_TYPE::MONEY;
    /// Its amount (money or tickets).
    int amount = 0;
    /// The three alternative contents of the dialog.
    engine::Ref<engine::Entity> groupMoney, groupTicket, groupCharacter;
    /// The amounts shown, "+ " and the number.
    engine::Ref<engine::Label> moneyAmount, ticketAmount;
    /// One prize picture per character id.
    std::vector<engine::Ref<engine::Entity>> characterList;
    /// The panel refreshed after the prize.
    engine::Ref<PanelGacha> panelGacha;

    /// Stores the prize in `slotType` and `amount` and shows it.
    void showResult();

    /// Registers the class and its content fields with the content loader.
    static void registerType();

  private:
    void showOnly(const engine::Ref<engine::Entity>& group);
    void refreshPanel();
};

}  // namespace game
