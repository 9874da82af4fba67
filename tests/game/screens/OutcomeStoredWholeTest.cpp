// A kill at any write of an outcome leaves all of it stored or none of it: a win's level and pay, a
// purchase's money and character, a spin's ticket and the slot it stops on, the spin's prize. Each outcome
// runs in a child process on a real store file, killed before, halfway through and after each write that
// SQLite makes, until the outcome has no write left to kill.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "ScreensFixture.h"
#include "game/screens/GachaConfirmDialog.h"
#include "support/FaultVfs.h"
#include "support/IntegrityCheck.h"

using engine::PreferenceEntry;
using engine::PreferenceStore;
using fixture::ScreensFixture;
using game::GameConstant;
using support::integrityCheck;
using support::FaultVfs;

namespace {


std::string describe(const std::vector<PreferenceEntry>& entries) {
    std::string out;
    for (const PreferenceEntry& e : entries) {
        out += e.key + "=";
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                    out += "\"" + v + "\"";
                else
                    out += std::to_string(v);
            },
            e.value);
        out += " ";
    }
    return out;
}

class OutcomeStoredWhole : public ScreensFixture {
  protected:
    /// Kills `outcome` at every write boundary in turn and checks that each kill left the save as it was
    /// before the outcome or as the outcome leaves it, never in between.
    void expectStoredWhole(const std::function<void()>& outcome) {
        std::string before = describe(store.entries());
        ASSERT_TRUE(runInChild(outcome, 0, FaultVfs::KillPoint::Before));
        std::string after = stored();
        ASSERT_NE(after, before) << "the outcome stores something";

        int asBefore = 0, asAfter = 0;
        bool ranOut = false;
        for (long write = 1; write <= 64 && !ranOut; ++write) {
            for (auto point :
                 {FaultVfs::KillPoint::Before, FaultVfs::KillPoint::Halfway, FaultVfs::KillPoint::After}) {
                SCOPED_TRACE(testing::Message()
                             << "killed at write " << write << " point " << static_cast<int>(point));
                if (runInChild(outcome, write, point)) {
                    ranOut = true;  // fewer writes than that: every boundary has been tried
                    break;
                }
                ASSERT_EQ(integrityCheck(path), "ok");
                std::string now = stored();
                if (now == before)
                    ++asBefore;
                else if (now == after)
                    ++asAfter;
                else
                    ADD_FAILURE() << "torn outcome\n before: " << before << "\n after:  " << after
                                  << "\n stored: " << now;
            }
        }
        EXPECT_TRUE(ranOut);
        EXPECT_GT(asBefore, 0);
        EXPECT_GT(asAfter, 0);
    }

    /// The save as the outcome finds it (the fixture's progress) is written to a fresh file; a child runs
    /// `outcome` on it, killed at `write` (0: not killed). True when the child ended on its own.
    bool runInChild(const std::function<void()>& outcome, long write, FaultVfs::KillPoint point) {
        std::filesystem::remove_all(saves.path());
        std::filesystem::create_directories(saves.path());
        {
            PreferenceStore seed(path);
            for (const PreferenceEntry& e : store.entries())
                std::visit(
                    [&](const auto& v) {
                        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>)
                            seed.setInt(e.key, v);
                        else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>)
                            seed.setFloat(e.key, v);
                        else
                            seed.setString(e.key, v);
                    },
                    e.value);
        }
        pid_t child = fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return true;
        }
        if (child == 0) {
            FaultVfs::install();
            {
                PreferenceStore file(path);
                engine::Prefs::use(&file);
                if (write > 0) FaultVfs::killAtWrite(write, point);
                outcome();
                engine::Prefs::use(&store);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        return false;
    }

    std::string stored() const { return describe(PreferenceStore(path).entries()); }

    support::TempDir saves{"outcome"};
    std::string path = saves / "prefs.db";
};

}  // namespace

TEST_F(OutcomeStoredWhole, AWinStoresTheNextLevelAndItsPayTogether) {
    GameConstant::addMoney(75);
    game::GameController& gc = play(7);
    frames(1);
    gc.startGame();
    gc.killedEnemy = 4;
    expectStoredWhole([&] { gc.winGame(); });
}

TEST_F(OutcomeStoredWhole, APurchaseStoresThePriceAndTheCharacterTogether) {
    GameConstant::addMoney(500);
    play(1).openCharacterPanel();
    cell(2).click();
    expectStoredWhole([&] { characters().confirmDialog->clickYes(); });
}

TEST_F(OutcomeStoredWhole, ASpinStoresItsTicketAndItsSlotTogether) {
    GameConstant::addTicket(2);
    play(1).openGachaPanel();
    expectStoredWhole([&] { gacha().clickSpin(); });
}

TEST_F(OutcomeStoredWhole, ASpinsEndStoresItsPrizeAndClosesItTogether) {
    GameConstant::addTicket(1);
    play(1).openGachaPanel();
    game::PanelGacha& g = gacha();
    g.clickSpin();
    g.resultSlot = 6;  // the character prize: the owned list and the next offered character change too
    GameConstant::setGachaSpin(6);
    // Up to the step before the last one, so that the child runs only the final half second.
    while (!(g.round == g.maxRound && g.stepCount == g.resultSlot - 2)) frames(1);
    expectStoredWhole([&] {
        while (gacha().startSpin) frames(1);
    });
}

// What a kill in the middle of a spin leaves (its ticket spent, its slot stored) is paid, with the result
// dialog, when the player next opens the gacha.
TEST_F(OutcomeStoredWhole, ASpinCutShortIsPaidAtTheNextOpening) {
    GameConstant::addTicket(1);
    play(1).openGachaPanel();
    gacha().clickSpin();
    gacha().resultSlot = 1;  // money
    GameConstant::setGachaSpin(1);
    frames(10);
    ASSERT_TRUE(gacha().startSpin);
    int money = GameConstant::getTotalMoney();

    restartGame();
    play(1);
    EXPECT_EQ(GameConstant::getTotalMoney(), money) << "paid only when the gacha is seen";
    controller()->openGachaPanel();
    EXPECT_EQ(GameConstant::getTotalMoney(), money + 50);
    EXPECT_EQ(GameConstant::getTotalTicket(), 0);
    EXPECT_EQ(GameConstant::getGachaSpin(), 0);
    game::GachaConfirmDialog& result = *gacha().resultDialog->get<game::GachaConfirmDialog>();
    EXPECT_TRUE(result.entity().activeSelf());
    EXPECT_TRUE(result.groupMoney->activeSelf());
    EXPECT_FALSE(gacha().startSpin);

    controller()->closeGachaPanel();
    seconds(1);
    controller()->openGachaPanel();
    EXPECT_EQ(GameConstant::getTotalMoney(), money + 50) << "paid once";
}
