// The win panel's coins on the real scene: they fly from the reward to the panel's money counter, which
// counts the balance up as they land; the pay is stored once by the win, however the coins end (landed,
// skipped, or left in flight by NEXT).
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/player/ShootingWorld.h"
#include "game/progress/GameConstant.h"
#include "game/screens/PanelWinGame.h"

using game::GameConstant;
using game::GameController;
using game::PanelWinGame;

namespace {

class WinCoins : public shooting::ShootingWorld {
  protected:
    /// A fresh attempt of the real scene, won with `kills` kills; its win panel.
    PanelWinGame& win(int kills) {
        loadMainGame();
        frames(1);
        controller().startGame();
        frames(10);
        controller().killedEnemy = kills;
        controller().winGame();
        return *controller().dialogWinGame->get<PanelWinGame>();
    }
};

TEST_F(WinCoins, TheWinIsPaidOnceWhetherTheCoinsLandAreSkippedOrLeftInFlight) {
    GameConstant::addMoney(500);
    for (const std::string ending : {"landed", "skipped", "left by NEXT"}) {
        SCOPED_TRACE(ending);
        const int before = GameConstant::getTotalMoney(), pay = 4 * GameController::kPayPerKill;
        PanelWinGame& panel = win(4);
        EXPECT_EQ(GameConstant::getTotalMoney(), before + pay) << "stored by the win itself";
        EXPECT_EQ(panel.coinsInFlight(), panel.coinCount);
        EXPECT_EQ(panel.shownBalance(), before);

        if (ending == "landed") {
            int shown = before;
            for (int i = 0; i < 240 && panel.coinsInFlight() > 0; ++i) {
                frames(1);
                EXPECT_GE(panel.shownBalance(), shown) << "the counter only counts up";
                shown = panel.shownBalance();
                EXPECT_LE(shown, before + pay);
            }
            EXPECT_EQ(panel.coinsInFlight(), 0);
            EXPECT_EQ(panel.shownBalance(), before + pay);
            EXPECT_EQ(panel.lblTotal->text, std::to_string(before + pay));
        } else {
            frames(70);  // the first coins are home, the last still flying
            ASSERT_GT(panel.coinsInFlight(), 0);
            ASSERT_LT(panel.coinsInFlight(), panel.coinCount);
            EXPECT_GT(panel.shownBalance(), before);
            if (ending == "skipped") {
                panel.skipCoins();
                EXPECT_EQ(panel.coinsInFlight(), 0);
                EXPECT_EQ(panel.shownBalance(), before + pay);
            } else {
                engine::Entity* next = controller().dialogWinGame->findDescendant("Continue");
                ASSERT_NE(next, nullptr);
                next->get<engine::Button>()->click();
                frames(2);
                EXPECT_EQ(controller().lblMoney->text, std::to_string(before + pay));
            }
        }
        frames(120);
        EXPECT_EQ(GameConstant::getTotalMoney(), before + pay) << "paid exactly once";
    }
}

// No pay, no coins: the counter shows the balance as it is.
TEST_F(WinCoins, AWinWithoutKillsFliesNoCoins) {
    GameConstant::addMoney(70);
    PanelWinGame& panel = win(0);
    EXPECT_EQ(panel.coinsInFlight(), 0);
    EXPECT_EQ(panel.lblTotal->text, "70");
    frames(90);
    EXPECT_EQ(GameConstant::getTotalMoney(), 70);
}

}  // namespace
