// The character panel: a grid with one cell per playable character, the money total, and a large avatar
// with the name of the character last touched (the equipped one after every refresh).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"

namespace engine {
class Label;
class SkeletonAnimation;
class SkeletonData;
}  // namespace engine

namespace game {

class CharacterConfirmDialog;

class PanelCharacter : public engine::Component {
  public:
    /// The purchase confirmation.
    engine::Ref<CharacterConfirmDialog> confirmDialog;
    /// The grid entity that holds and lays out the cells.
    engine::Ref<engine::Entity> gunGrid;
    /// Number of cells, one per character id 0 … maxItems − 1.
    int maxItems = 10;
    /// One cell: an entity carrying a CharacterUI and a Button.
    engine::TemplateRef gunInventoryObjectTemplate;
    /// The cells in id order, made by the first `updateUI` that finds the grid empty.
    std::vector<engine::Ref<engine::Entity>> characterList;
    /// The large avatar.
    engine::Ref<engine::SkeletonAnimation> charAvatarAnimation;
    /// The avatar's skeleton per character id.
    std::vector<std::shared_ptr<const engine::SkeletonData>> characterSkeletonAssetList;
    /// Price in money per character id.
    std::vector<int> characterPrice;
    /// Display name per character id.
    std::vector<std::string> characterName;
    /// The money total.
    engine::Ref<engine::Label> lblMoney;
    /// Name of the character in the avatar.
    engine::Ref<engine::Label> lblCharName;

    /// Builds the cells once, then shows the money and every cell's status from the saved progress.
    void updateUI();
    /// Opens the purchase confirmation for `charID` at `price` money.
    void showConfirmDialog(int price, int charID);
    /// Shows character `charID` in the avatar with its name.
    void updateCharAvatar(int charID);
    /// Turns every owned cell back to unequipped.
    void unequipallguns();

    /// The ids of the saved owned-character list, in order; entries that are not decimal ids are logged
    /// and left out.
    static std::vector<int> ownedCharacterIds();

    /// Registers the class and its content fields with the content loader.
    static void registerType();

  private:
    void buildCells();
};

}  // namespace game
