// One prize slot of the gacha wheel: what it pays and how much.
#pragma once

#include "engine/core/Component.h"

namespace game {

class SlotGacha : public engine::Component {
  public:
    /// Kinds of prize.
    enum class SLOT_TYPE { MONEY = 0, TICKET = 1, CHARACTER = 2 };

    /// Kind of prize.
    SLOT_TYPE slotType = SLOT_TYPE::MONEY;
    /// Money units or tickets; ignored for a character.
    float amount = 0;

    /// Registers the class and its content fields with the content loader.
    static void registerType();
};

}  // namespace game
