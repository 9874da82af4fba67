/*
 * Registers the prize amount and kind by name; the numbers given must match the values of
 * `SLOT_TYPE`.
 */
#include "game/screens/SlotGacha.h"

#include "engine/content/TypeBuilder.h"

namespace game {

void SlotGacha::registerType() {
    engine::TypeBuilder<SlotGacha>("SlotGacha")
        .enumField("slotType", &SlotGacha::slotType, {{"MONEY", 0}, {"TICKET", 1}, {"CHARACTER", 2}})
        .field("amount", &SlotGacha::amount);
}

}  // namespace game
