// The purchase confirmation of the character panel: shows the price and, on yes, pays it and adds the
// character to the owned list.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Label;
}

namespace game {

class CharacterConfirmDialog : public engine::Component {
  public:
    /// The price being asked.
    engine::Ref<engine::Label> lblPrice;
    /// The buy button: drawn with `canBuySprite` while the money covers the price, else with
    /// `cannotBuySprite`. It stays pressable either way: the press says "Need More Money".
    engine::Ref<engine::Button> btnBuy;
    std::string canBuySprite = "buttonGreen", cannotBuySprite = "buttonGrey";
    /// Price of the pending purchase, money.
    int currentPrice = 0;
    /// Id of the character being bought.
    int currentCharID = 0;

    /// Fills in the price and character, shows whether the money covers it, and pops the dialog open.
    void show(int price, int charID);
    /// Buys when the money covers the price ("Purchase Successfully"), else "Need More Money"; closes.
    void clickYes();
    /// Closes without buying.
    void clickNo();

    /// Registers the class and its content fields with the content loader.
    static void registerType();

  private:
    void close();
};

}  // namespace game
