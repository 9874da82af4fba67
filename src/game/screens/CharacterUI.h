// One cell of the character panel: the character's small animation, its price, nothing or "Equiped", and
// what a touch does (preview, then buy or equip).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Label;
class SkeletonAnimation;
class SkeletonData;
}  // namespace engine

namespace game {

class LevelRun;
class PanelCharacter;

class CharacterUI : public engine::Component {
  public:
    /// Status values.
    static constexpr int kNotOwned = -1;
    static constexpr int kOwned = 0;
    static constexpr int kEquipped = 1;

    /// The cell's small animation per character id.
    std::vector<std::shared_ptr<const engine::SkeletonData>> skeletonDataList;
    /// Price, "Equiped" or empty.
    engine::Ref<engine::Label> lblStatus;
    /// The cell's button, taken from the cell's own entity when needed.
    engine::Ref<engine::Button> inventoryBackground;
    /// The panel, looked up when needed.
    engine::Ref<PanelCharacter> groupInventory;
    /// The scene controller, looked up when needed.
    engine::Ref<LevelRun> levelRun;
    /// The cell's small animation.
    engine::Ref<engine::SkeletonAnimation> charAnimation;
    /// Character id.
    int id = 0;
    /// kNotOwned, kOwned or kEquipped.
    int mStatus = kNotOwned;
    /// Price in money.
    int mPrice = 0;
    /// Button sprite of the equipped cell.
    std::string equipSpriteName = "ItemSelectBG";
    /// Button sprite of an owned, unequipped cell.
    std::string unequipSpriteName = "ItemBG";

    int characterID() const { return id; }
    /// Stores the id and shows that character's animation.
    void setCharacterID(int value);
    int charPrice() const { return mPrice; }
    /// Stores the price and writes it, followed by " $", on the status label.
    void setCharPrice(int value);
    int status() const { return mStatus; }
    /// Applies a status: equipped previews the character, marks the button and saves the choice.
    void setStatus(int value);

    /// A touch: previews the character; buys it (confirmation) when not owned, equips it otherwise.
    void click();
    /// Turns an owned cell back to unequipped; a cell not owned is left alone.
    void unEquip();

    /// Registers the class and its content fields with the content loader.
    static void registerType();

  private:
    PanelCharacter* panel();
    engine::Button* button();
};

}  // namespace game
