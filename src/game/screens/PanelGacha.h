// The gacha panel: eight prize slots, the money and ticket totals, the next character to win, and the
// spin that takes a ticket, fixes the prize slot by a table of chances and reveals it with a marker that
// runs over the slots, fast and then slowly.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace engine {
class Label;
class Random;
class SkeletonAnimation;
class SkeletonData;
}  // namespace engine

namespace game {

class LevelRun;

class PanelGacha : public engine::Component {
  public:
    /// Slots on the wheel; slot number n is `slotList[n − 1]`.
    static constexpr int kSlotCount = 8;
    /// The slot whose prize is the next character not owned (a number, 1 … 8).
    static constexpr int kCharacterSlot = 6;
    /// What the character slot pays once every character is owned.
    static constexpr int kCashPrize = 9999;
    /// Seconds between marker steps in the fast laps.
    static constexpr float kFastStepSeconds = 0.05f;
    /// Seconds between marker steps in the last lap.
    static constexpr float kSlowStepSeconds = 0.5f;

    /// Money total.
    engine::Ref<engine::Label> lblMoney;
    /// Ticket total.
    engine::Ref<engine::Label> lblTicket;
    /// The result dialog (a GachaConfirmDialog and a UIScaleAnimation).
    engine::Ref<engine::Entity> resultDialog;
    /// Seconds between two marker steps now.
    float spinDelay = kFastStepSeconds;
    /// Seconds since the last marker step.
    float delayCount = 0;
    /// The lap in which the marker stops; at least 2.
    int maxRound = 3;
    /// The marker's current lap, from 1.
    int round = 1;
    /// The eight slots in stepping order.
    std::vector<engine::Ref<engine::Entity>> slotList;
    /// Skeleton per character id; its length is the number of characters.
    std::vector<std::shared_ptr<const engine::SkeletonData>> charSkeletonAssetList;
    /// Shows the character prize.
    engine::Ref<engine::SkeletonAnimation> charAvatarAnimation;
    /// A spin is running.
    bool startSpin = false;
    /// Index of the slot under the marker, 0 … 7.
    int stepCount = 0;
    /// The marker that moves from slot to slot.
    engine::Ref<engine::Entity> selectedSlot;
    /// Slot number (1 … 8) on which the current spin stops.
    int resultSlot = 0;
    /// The scene controller, looked up by `updateUI`.
    engine::Ref<LevelRun> levelRun;

    /// Picks the character prize (or turns slot 6 into cash) and shows the totals; a spin that a kill or a
    /// scene load cut short (its ticket spent, its slot stored) ends here, paid and shown in the dialog.
    void updateUI();
    /// The spin button: takes a ticket and starts a spin; "Need More Ticket" without one; nothing while a
    /// spin runs.
    void clickSpin();

    /// The slot number for a draw `r` of 0 … 99 by the table of chances; 0 outside that range.
    static int resultSlotFor(int r);
    /// Draws a slot number by the table of chances.
    static int drawResultSlot(engine::Random& random);

    void update() override;

    /// Registers the class and its content fields with the content loader.
    static void registerType();

  private:
    engine::Entity* slot(int index) const;
    void moveMarker();
    void finishSpin();
};

}  // namespace game
