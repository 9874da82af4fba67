// The gacha: the table of chances, the spin's cost and refusals, its timing and prizes, the character
// slot moving on and turning into cash.
#include <gtest/gtest.h>

#include <map>

#include "ScreensFixture.h"
#include "engine/core/Random.h"
#include "game/screens/GachaConfirmDialog.h"
#include "game/screens/SlotGacha.h"

using fixture::ScreensFixture;
using game::GameConstant;
using game::PanelGacha;
using game::SlotGacha;

// The chances add up to 100. With 100000 draws the frequency of the likeliest slot, 21 percent,
// has a standard deviation of about 0.13 points, so the tolerance of 0.5 leaves ample room.
TEST(GachaTableTest, SlotFrequenciesFollowTheTable) {
    const std::map<int, double> chance = {{1, 20}, {2, 20}, {3, 21}, {4, 5},
                                          {5, 15}, {6, 4},  {7, 10}, {8, 5}};
    // A fixed seed makes the draws the same on every run.
    engine::Random random(12345);
    std::map<int, int> hits;
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) ++hits[PanelGacha::drawResultSlot(random)];
    // Checked before the loop, whose hits[slot] would insert a zero for a slot that was never
    // drawn.
    ASSERT_EQ(hits.size(), 8u);
    for (auto [slot, percent] : chance)
        EXPECT_NEAR(100.0 * hits[slot] / kDraws, percent, 0.5) << "slot " << slot;
}

// Each pair of cases gives the first and last r of one slot. Both ends count, so 0 to 20 is 21
// values, the 21 percent of slot 3, and 96 to 99 gives slot 6 its 4.
TEST(GachaTableTest, TableBoundaries) {
    const std::pair<int, int> cases[] = {{0, 3},  {20, 3}, {21, 1}, {40, 1}, {41, 2}, {60, 2},
                                         {61, 5}, {75, 5}, {76, 7}, {85, 7}, {86, 4}, {90, 4},
                                         {91, 8}, {95, 8}, {96, 6}, {99, 6}};
    for (auto [r, slot] : cases) EXPECT_EQ(PanelGacha::resultSlotFor(r), slot) << "r = " << r;
}

namespace {

// The helpers reach the panel of the current scene on each call, so they stay usable after
// restartGame, unlike a PanelGacha reference taken earlier.
class GachaTest : public ScreensFixture {
  protected:
    PanelGacha& open() {
        play(1).openGachaPanel();
        return gacha();
    }
    /// Runs the spin to its end; seconds of game time it took.
    double spinToEnd() {
        double t = 0;
        // The limit of 10 s keeps a spin that never ends from hanging the test; the longest
        // regular one, to slot 8, takes about 4.3 s.
        while (gacha().startSpin && t < 10) {
            frames(1);
            t += 1.0 / 60.0;
        }
        return t;
    }
    /// Forces the slot the running spin stops on.
    void stopOn(int slotNumber) { gacha().resultSlot = slotNumber; }
    // Slots are numbered from 1 and slotList from 0, so slot 6 is slotList[5]. at throws on a
    // number outside the list.
    SlotGacha& slot(int n) const {
        return *gacha().slotList.at(static_cast<size_t>(n - 1))->get<SlotGacha>();
    }
    game::GachaConfirmDialog& result() const {
        return *gacha().resultDialog->get<game::GachaConfirmDialog>();
    }
    size_t spinEvents() const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : analytics.events()) n += e.name == "Spin";
        return n;
    }
};

}  // namespace

TEST_F(GachaTest, WithoutTicketsASpinOnlyToasts) {
    PanelGacha& g = open();
    g.clickSpin();
    EXPECT_EQ(toastText(), "Need More Ticket");
    EXPECT_FALSE(g.startSpin);
    EXPECT_EQ(GameConstant::getTotalTicket(), 0);
    EXPECT_EQ(spinEvents(), 0u);
}

// Two tickets, so that the second click could be paid for: it is refused because a spin is running
// and not for want of a ticket.
TEST_F(GachaTest, ASpinWhileSpinningTakesNothing) {
    GameConstant::addTicket(2);
    PanelGacha& g = open();
    g.clickSpin();
    EXPECT_EQ(GameConstant::getTotalTicket(), 1);
    EXPECT_EQ(text(g.lblTicket), "1");
    frames(5);
    // No frame runs between this and the check below, so any change of the step would come from
    // the click itself.
    int step = g.stepCount;
    g.clickSpin();
    EXPECT_EQ(GameConstant::getTotalTicket(), 1);
    EXPECT_EQ(spinEvents(), 1u);
    EXPECT_EQ(g.stepCount, step);
    EXPECT_EQ(g.round, 1);
}

TEST_F(GachaTest, TheMarkerStopsOnTheDrawnSlotOnTimeAndPaysAtOnce) {
    // Slot n is reached 0.8 s + (n − 1) × 0.5 s after the start; each step waits for the first frame at or
    // after its time, so frames add a little.
    for (int n : {1, 3, 8}) {
        restartGame();
        GameConstant::addTicket(1);
        PanelGacha& g = open();
        int moneyBefore = GameConstant::getTotalMoney();
        g.clickSpin();
        // Set once the spin is running but before its first frame, so the whole run is timed
        // towards this slot.
        stopOn(n);
        double t = spinToEnd();
        // Slot 3 is due at 1.8 s and slot 8 at 4.3 s. Even if all seven steps to slot 8 and the
        // stop came a frame late, that would add only about 0.13 s.
        EXPECT_NEAR(t, 0.8 + (n - 1) * 0.5, 0.3) << "slot " << n;
        // stepCount is 0 on slot 1 and starts again with each round, so it ends at n - 1.
        EXPECT_EQ(g.stepCount, n - 1);
        EXPECT_EQ(g.round, g.maxRound);
        SlotGacha& s = slot(n);
        if (s.slotType == SlotGacha::SLOT_TYPE::MONEY) {
            // 50.7 is paid as 50: the amount is truncated.
            EXPECT_EQ(GameConstant::getTotalMoney(), moneyBefore + 50);
            EXPECT_EQ(text(result().moneyAmount), "+ 50");
            EXPECT_TRUE(result().groupMoney->activeSelf());
            EXPECT_FALSE(result().groupTicket->activeSelf());
        } else {
            // One ticket was held, one spent and two won: 1 - 1 + 2.
            EXPECT_EQ(GameConstant::getTotalTicket(), 2);
            EXPECT_EQ(text(result().ticketAmount), "+ 2");
            EXPECT_TRUE(result().groupTicket->activeSelf());
        }
        EXPECT_TRUE(result().entity().activeSelf());
        EXPECT_EQ(result().entity().localScale().x, 0.0f);  // paid before the dialog has popped in
    }
}

TEST_F(GachaTest, TheCharacterPrizeMovesOnAndBecomesCashAfterTheLast) {
    GameConstant::addTicket(3);
    PanelGacha& g = open();
    // A fresh save reads 0 here; opening the panel has moved it to 1, the first character not yet
    // owned.
    EXPECT_EQ(GameConstant::getGachaCharacter(), 1);
    g.clickSpin();
    stopOn(6);
    spinToEnd();
    EXPECT_EQ(GameConstant::getPurchasedCharacter(), "0;1;");
    EXPECT_TRUE(result().characterList[1]->activeSelf());
    EXPECT_FALSE(result().characterList[0]->activeSelf());
    EXPECT_EQ(GameConstant::getGachaCharacter(), 2);

    g.clickSpin();
    stopOn(6);
    spinToEnd();
    EXPECT_EQ(GameConstant::getPurchasedCharacter(), "0;1;2;");
    // Characters 0, 1 and 2 are now all owned, so the slot changes as soon as this prize is paid,
    // without reopening the panel.
    EXPECT_EQ(slot(6).slotType, SlotGacha::SLOT_TYPE::MONEY);
    EXPECT_FALSE(g.charAvatarAnimation->entity().activeSelf());
    EXPECT_TRUE(g.slotList[5]->findChild("cash")->activeSelf());

    // Read after the second win, so that only the third spin's prize is measured.
    int money = GameConstant::getTotalMoney();
    g.clickSpin();
    stopOn(6);
    spinToEnd();
    EXPECT_EQ(GameConstant::getTotalMoney(), money + PanelGacha::kCashPrize);
    EXPECT_EQ(GameConstant::getPurchasedCharacter(), "0;1;2;");

    // A later opening in a fresh scene still pays cash on slot 6.
    restartGame();
    PanelGacha& later = open();
    // Checked before any spin: with every character owned, opening alone sets the slot up as cash.
    EXPECT_EQ(slot(6).slotType, SlotGacha::SLOT_TYPE::MONEY);
    EXPECT_EQ(slot(6).amount, PanelGacha::kCashPrize);
    EXPECT_TRUE(later.slotList[5]->findChild("cash")->activeSelf());
}

// The list has three entries, as many as there are characters, but only two different ids. Going
// by the number of entries would turn slot 6 into cash while character 2 is still to be won.
TEST_F(GachaTest, ARepeatedOwnedEntryDoesNotHideTheLastCharacter) {
    store.setString(std::string(GameConstant::KEY_CHARACTER_LIST), "0;1;1;");
    open();
    EXPECT_EQ(GameConstant::getGachaCharacter(), 2);
    EXPECT_EQ(slot(6).slotType, SlotGacha::SLOT_TYPE::CHARACTER);
}

TEST_F(GachaTest, ClosingThePanelHoldsTheSpin) {
    GameConstant::addTicket(1);
    PanelGacha& g = open();
    g.clickSpin();
    frames(3);
    controller()->closeGuns();  // unrelated panel: the spin keeps running
    controller()->hideGachaPanel();
    int step = g.stepCount;
    // A full second, longer than the 0.5 s between steps at the end of a spin and than the 0.8 s
    // it takes to finish on slot 1, so a spin still running would show.
    frames(60);
    EXPECT_EQ(g.stepCount, step);
    EXPECT_TRUE(g.startSpin);
    controller()->openGachaPanel();
    // The held spin goes on to its end after reopening, with no second click and no further
    // ticket.
    spinToEnd();
    EXPECT_FALSE(g.startSpin);
}
