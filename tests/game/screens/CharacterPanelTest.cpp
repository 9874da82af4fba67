// The character panel: cells and their statuses, purchases, equipping.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "engine/ui/Button.h"

using fixture::ScreensFixture;
using game::CharacterUI;
using game::GameConstant;

namespace {

// Shortcuts to what the player sees of a cell: its status label and the background sprite that
// tells the equipped cell from the others.
class CharacterPanelTest : public ScreensFixture {
  protected:
    // Tests that need owned characters store them before calling this, so the panel opens on that
    // progress.
    game::GameController& open() {
        game::GameController& gc = play(1);
        gc.openCharacterPanel();
        return gc;
    }
    std::string status(int id) const { return text(cell(id).lblStatus); }
    std::string sprite(int id) const { return cell(id).get<engine::Button>()->normalSprite; }
    game::CharacterConfirmDialog& confirm() const { return *characters().confirmDialog; }
};

}  // namespace

TEST_F(CharacterPanelTest, FreshInstallationEquipsCharacterZeroAndPricesTheRest) {
    open();
    ASSERT_EQ(characters().characterList.size(), 3u);
    EXPECT_EQ(status(0), "Equiped");
    EXPECT_EQ(sprite(0), "ItemSelectBG");
    EXPECT_EQ(status(1), "200 $");
    EXPECT_EQ(status(2), "300 $");
    EXPECT_EQ(cell(1).status(), CharacterUI::kNotOwned);
    EXPECT_EQ(text(characters().lblCharName), "Ann");
}

TEST_F(CharacterPanelTest, ReopeningAddsNoCells) {
    game::GameController& gc = open();
    // Had each opening added its own three cells, the first and these four would leave 15.
    for (int i = 0; i < 4; ++i) {
        gc.closeCharacterPanel();
        fixture::ScreensFixture::seconds(1);
        gc.openCharacterPanel();
    }
    EXPECT_EQ(characters().gunGrid->children().size(), 3u);
    EXPECT_EQ(characters().characterList.size(), 3u);
}

// Character 1 costs 200. With 199 the answer yes is refused and money, list and status stay as
// they were; one more makes the exact price, which is enough and leaves 0.
TEST_F(CharacterPanelTest, OneMoneyShortChangesNothingAndTheExactPriceBuys) {
    GameConstant::addMoney(199);
    open();
    cell(1).click();
    EXPECT_EQ(text(characters().lblCharName), "Bo");  // previewed before the dialog opens
    EXPECT_EQ(text(confirm().lblPrice), "200");
    confirm().clickYes();
    EXPECT_EQ(toastText(), "Need More Money");
    EXPECT_EQ(GameConstant::getTotalMoney(), 199);
    EXPECT_EQ(GameConstant::getPurchasedCharacter(), "0;");
    EXPECT_EQ(cell(1).status(), CharacterUI::kNotOwned);

    // Added while the panel is open: the next yes must go by the current total and not by one read
    // at opening.
    GameConstant::addMoney(1);
    cell(1).click();
    confirm().clickYes();
    EXPECT_EQ(toastText(), "Purchase Successfully");
    EXPECT_EQ(GameConstant::getTotalMoney(), 0);
    EXPECT_EQ(GameConstant::getPurchasedCharacter(), "0;1;");
    EXPECT_EQ(cell(1).status(), CharacterUI::kOwned);
    EXPECT_EQ(status(1), "Owned");
    EXPECT_EQ(text(characters().lblMoney), "0");
    // The panel and the controller have separate money labels, and a purchase has to refresh both.
    EXPECT_EQ(text(controller()->lblMoney), "0");
    EXPECT_EQ(GameConstant::getEquipedCharacter(), 0);  // bought, not equipped
    // The preview had switched the name to Bo; after the purchase it returns to the equipped
    // character.
    EXPECT_EQ(text(characters().lblCharName), "Ann");
}

TEST_F(CharacterPanelTest, AnsweringNoKeepsThePreviewAndTheMoney) {
    GameConstant::addMoney(500);
    open();
    cell(2).click();
    frames(30);
    EXPECT_TRUE(confirm().entity().activeSelf());
    confirm().clickNo();
    frames(30);
    EXPECT_FALSE(confirm().entity().activeSelf());
    // Unlike a completed purchase, a refusal leaves the previewed character's name showing.
    EXPECT_EQ(text(characters().lblCharName), "Cy");
    EXPECT_EQ(GameConstant::getTotalMoney(), 500);
}

TEST_F(CharacterPanelTest, EquippingAnOwnedCellMovesTheMarkAndRebuildsThePlayer) {
    GameConstant::purchaseCharacter(2);
    open();
    // Kept only to compare addresses: dressing the player must put a new ragdoll in place of this
    // one, which may no longer exist afterwards and is not dereferenced.
    engine::Ragdoll2D* before = player().get<engine::Ragdoll2D>();
    ASSERT_NE(before, nullptr);
    cell(2).click();
    frames(1);
    EXPECT_EQ(GameConstant::getEquipedCharacter(), 2);
    EXPECT_EQ(status(2), "Equiped");
    EXPECT_EQ(sprite(2), "ItemSelectBG");
    EXPECT_EQ(status(0), "Owned");
    EXPECT_EQ(sprite(0), "ItemBG");
    EXPECT_EQ(cell(1).status(), CharacterUI::kNotOwned);
    engine::Ragdoll2D* after = player().get<engine::Ragdoll2D>();
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, before);

    // The equipped cell touched again stays equipped and dresses the player once more.
    cell(2).click();
    frames(1);
    EXPECT_EQ(status(2), "Equiped");
    // A second click on the equipped cell is not skipped as a no-op: the ragdoll is replaced
    // again.
    EXPECT_NE(player().get<engine::Ragdoll2D>(), after);

    // A later opening shows the choice.
    restartGame();
    // The scene is new, so the marks can only come from the stored choice.
    open();
    EXPECT_EQ(status(2), "Equiped");
    EXPECT_EQ(status(0), "Owned");
}

TEST_F(CharacterPanelTest, AnOwnedListEntryThatIsNoIdIsReportedAndSkipped) {
    // Written directly, since purchaseCharacter takes an int and cannot produce such an entry. The
    // valid 2 stands after the bad x to show that reading goes on past it.
    store.setString(std::string(GameConstant::KEY_CHARACTER_LIST), "0;x;2;");
    // Must exist before the panel opens, because the bad entry is reported while opening.
    engine::LogCapture log;
    open();
    EXPECT_EQ(cell(2).status(), CharacterUI::kOwned);
    EXPECT_EQ(cell(1).status(), CharacterUI::kNotOwned);
    EXPECT_TRUE(log.contains("'x'"));
}
