/*
 * Holds one pending purchase between the opening of the dialog and the press that settles it.
 * `show` must run first, since it stores the price and id that `clickYes` charges and grants. The
 * balance is read once to choose the button's sprite and again at the press, and only the second
 * reading decides. Both answers end by closing the dialog.
 */
#include "game/screens/CharacterConfirmDialog.h"

#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/course/LevelRun.h"
#include "game/progress/GameConstant.h"
#include "game/screens/PanelCharacter.h"
#include "game/screens/SceneLookup.h"
#include "game/screens/UIScaleAnimation.h"

namespace game {

void CharacterConfirmDialog::show(int price, int charID) {
    if (lblPrice) lblPrice->setText(std::to_string(price));
    currentPrice = price;
    currentCharID = charID;
    if (btnBuy) btnBuy->setNormalSprite(GameConstant::getTotalMoney() >= price ? canBuySprite : cannotBuySprite);
    if (auto* anim = get<UIScaleAnimation>())
        anim->open();
    else
        engine::Log::error("CharacterConfirmDialog: no UIScaleAnimation on '" + entity().name() + "'");
}

void CharacterConfirmDialog::close() {
    if (auto* anim = get<UIScaleAnimation>()) anim->close();
}

void CharacterConfirmDialog::clickYes() {
    LevelRun* controller = LevelRun::find(engine(), "CharacterConfirmDialog");
    // A balance equal to the price is enough: with 500 money a price of 500 passes and leaves 0,
    // while 499 gets the toast and nothing is written.
    if (GameConstant::getTotalMoney() < currentPrice) {
        if (controller) controller->showToast("Need More Money");
        close();
        return;
    }
    {
        GameConstant::Batch purchase;  // the price and the character, together or not at all
        GameConstant::addMoney(-currentPrice);
        GameConstant::purchaseCharacter(currentCharID);
    }
    // The batch has ended by now, so the panel sets its money label and cell states from a save
    // that already holds the purchase.
    if (auto* panel = findComponentInScene<PanelCharacter>(engine())) panel->updateUI();
    if (controller) {
        controller->updateUI();
        controller->showToast("Purchase Successfully");
    }
    close();
}

void CharacterConfirmDialog::clickNo() { close(); }

void CharacterConfirmDialog::registerType() {
    engine::TypeBuilder<CharacterConfirmDialog>("CharacterConfirmDialog")
        .field("lblPrice", &CharacterConfirmDialog::lblPrice)
        .field("btnBuy", &CharacterConfirmDialog::btnBuy)
        .field("canBuySprite", &CharacterConfirmDialog::canBuySprite)
        .field("cannotBuySprite", &CharacterConfirmDialog::cannotBuySprite)
        .op("clickYes", &CharacterConfirmDialog::clickYes)
        .op("clickNo", &CharacterConfirmDialog::clickNo);
}

}  // namespace game
