/*
 * Checks how saved progress is read and written through GameConstant, whose static functions work
 * on whichever PreferenceStore was last handed to Prefs::use. The in-memory tests cover defaults,
 * list building, switches and integer limits. The file tests open a second store on the same path,
 * so they compare what is on disk with what the first store holds in memory. One of them plants
 * rows with plain SQLite, and the last kills a writing child process again and again, carrying the
 * state found after each kill into the next round's bounds.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/progress/GameConstant.h"
#include "support/IntegrityCheck.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;
using engine::PreferenceValue;
using engine::Prefs;
using game::GameConstant;
using support::integrityCheck;

namespace {

/// Installs a fresh in-memory store for each test.
class GameConstantMemory : public ::testing::Test {
  protected:
    // The functions under test take no store argument, so this is what points them at the
    // fixture's own. GoogleTest builds a new fixture object for each test, which makes every test
    // start with no entries.
    void SetUp() override { Prefs::use(&store); }
    // Runs before the fixture's members are destroyed, so Prefs is not left pointing at a dead
    // store.
    void TearDown() override { Prefs::use(nullptr); }
    PreferenceStore store;
};

/// A temp folder with the path of a store file in it; tests install a store on it themselves.
class GameConstantFile : public ::testing::Test {
  protected:
    // The file tests keep their stores as locals of the test body, which are gone by now; this
    // clears the pointer to them.
    void TearDown() override { Prefs::use(nullptr); }
    support::TempDir temp{"progress"};
    // Members are initialised in declaration order: temp must stay above dir, and dir ahead of
    // path, since each is built from the one before.
    std::string dir = temp.path(), path = dir + "/prefs.db";
};

}  // namespace

TEST_F(GameConstantMemory, FreshInstallStartsAtLevelOneWithCharacterZeroAndEverythingOn) {
    EXPECT_EQ(GameConstant::getCurrentLevel(), 1);
    EXPECT_EQ(GameConstant::getTotalMoney(), 0);
    EXPECT_EQ(GameConstant::getTotalTicket(), 0);
    EXPECT_EQ(GameConstant::getPurchasedCharacter(), "0;");
    EXPECT_EQ(GameConstant::countPurchasedCharacter(), 1);
    EXPECT_EQ(GameConstant::getEquipedCharacter(), 0);
    EXPECT_EQ(GameConstant::getGachaCharacter(), 0);
    EXPECT_TRUE(GameConstant::isSoundOn());
    EXPECT_TRUE(GameConstant::isMusicOn());
    EXPECT_TRUE(GameConstant::isVibrateOn());
    for (auto hint : {GameConstant::KEY_HINT_SHOOT, GameConstant::KEY_HINT_SWITCH, GameConstant::KEY_HINT_GAS_BOX})
        EXPECT_FALSE(GameConstant::isHintSeen(hint)) << hint;
    // Must come after all the getters above: a getter that stored its default would leave an entry
    // here.
    EXPECT_TRUE(store.entries().empty()) << "getters never write";
}

// The list is text in which each id ends with a semicolon. The first purchase also writes out the
// default "0;" that was only implied before, giving "0;3;". The two-digit id 10 shows that entries
// are counted and not digits: "0;3;10;" is 3.
TEST_F(GameConstantMemory, PurchasesAppendAndAreCountedAsWholeEntries) {
    GameConstant::purchaseCharacter(3);
    EXPECT_EQ(GameConstant::getPurchasedCharacter(), "0;3;");
    EXPECT_EQ(GameConstant::countPurchasedCharacter(), 2);
    GameConstant::purchaseCharacter(10);
    EXPECT_EQ(store.getString(GameConstant::KEY_CHARACTER_LIST), "0;3;10;");
    EXPECT_EQ(GameConstant::countPurchasedCharacter(), 3);
}

TEST_F(GameConstantMemory, SwitchesReadOnOnlyForOne) {
    using Setter = void (*)(bool);
    using Getter = bool (*)();
    const struct {
        std::string_view key;
        Getter get;
        Setter set;
    } switches[] = {
        {GameConstant::KEY_SOUND, GameConstant::isSoundOn, GameConstant::setSound},
        {GameConstant::KEY_MUSIC, GameConstant::isMusicOn, GameConstant::setMusic},
        {GameConstant::KEY_VIBRATE, GameConstant::isVibrateOn, GameConstant::setVibrate},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.key);
        // 2 and -1 catch a getter that takes any non-zero value as on.
        for (int stored : {2, -1, 0}) {
            store.setInt(s.key, stored);
            EXPECT_FALSE(s.get()) << stored;
        }
        s.set(true);
        EXPECT_TRUE(s.get());
        EXPECT_EQ(store.getInt(s.key, -1), 1);
        s.set(false);
        // The fallback -1 differs from both values a switch stores, so a missing key cannot pass
        // for off.
        EXPECT_EQ(store.getInt(s.key, -1), 0);
    }
}

// A balance may go below zero: 0 tickets and -1 give -1. Only the ends of the int range hold a sum
// back: INT_MAX - 5 plus 10 would be 5 too high and stays at INT_MAX, and the same holds downwards
// at INT_MIN.
TEST_F(GameConstantMemory, AddsSumWithoutClampingAtZeroButNeverWrap) {
    const struct {
        std::string_view key;
        void (*add)(int);
        int (*get)();
        int stored, amount, expected;
    } cases[] = {
        {GameConstant::KEY_TICKET, GameConstant::addTicket, GameConstant::getTotalTicket, 1, -1, 0},
        {GameConstant::KEY_TICKET, GameConstant::addTicket, GameConstant::getTotalTicket, 0, -1, -1},
        {GameConstant::KEY_MONEY, GameConstant::addMoney, GameConstant::getTotalMoney, 250, -200, 50},
        {GameConstant::KEY_MONEY, GameConstant::addMoney, GameConstant::getTotalMoney, INT_MAX - 5, 10,
         INT_MAX},
        {GameConstant::KEY_MONEY, GameConstant::addMoney, GameConstant::getTotalMoney, INT_MIN + 5, -10,
         INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.stored << " + " << c.amount);
        // Overwrites the total left by the previous case, as several cases share a key.
        store.setInt(c.key, c.stored);
        c.add(c.amount);
        EXPECT_EQ(c.get(), c.expected);
    }
}

TEST_F(GameConstantFile, EverySetterAndAddIsOnDiskWhenItReturns) {
    // All cases run on one store, one after another. Each uses a key of its own, so the expected
    // values count from the defaults: 40 money is 0 + 40, and "0;4;" is the default list with 4
    // appended.
    const struct {
        const char* name;
        std::function<void()> call;
        std::string_view key;
        PreferenceValue expected;
    } cases[] = {
        {"setCurrentLevel", [] { GameConstant::setCurrentLevel(12); }, GameConstant::KEY_CURRENT_LEVEL, 12},
        {"addMoney", [] { GameConstant::addMoney(40); }, GameConstant::KEY_MONEY, 40},
        {"addTicket", [] { GameConstant::addTicket(2); }, GameConstant::KEY_TICKET, 2},
        {"purchaseCharacter", [] { GameConstant::purchaseCharacter(4); }, GameConstant::KEY_CHARACTER_LIST,
         std::string("0;4;")},
        {"setEquipedCharacter", [] { GameConstant::setEquipedCharacter(4); }, GameConstant::KEY_EQUIPED_CHAR,
         4},
        {"setGachaCharacter", [] { GameConstant::setGachaCharacter(5); }, GameConstant::KEY_GACHA_CHAR, 5},
        {"setSound", [] { GameConstant::setSound(false); }, GameConstant::KEY_SOUND, 0},
        {"setMusic", [] { GameConstant::setMusic(false); }, GameConstant::KEY_MUSIC, 0},
        {"setVibrate", [] { GameConstant::setVibrate(false); }, GameConstant::KEY_VIBRATE, 0},
    };
    PreferenceStore store(path);
    Prefs::use(&store);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_FALSE(store.hasPendingWrites());
        // A separate store on the same path has to load from the file, so it cannot be satisfied
        // by values that exist only in the first store's memory.
        std::vector<engine::PreferenceEntry> onDisk = PreferenceStore(path).entries();
        auto it = std::find_if(onDisk.begin(), onDisk.end(), [&](const auto& e) { return e.key == c.key; });
        // Stops the test here if the key is absent, because the next line dereferences the
        // iterator.
        ASSERT_NE(it, onDisk.end());
        EXPECT_TRUE(it->value == c.expected);
    }
}

// One outcome, one commit: nothing of a batch reaches the file before the outermost batch ends, and the
// getters see every write at once.
TEST_F(GameConstantFile, ABatchStoresItsWritesTogetherWhenTheOutermostOneEnds) {
    PreferenceStore store(path);
    Prefs::use(&store);
    // Outside any batch, so it reaches the file at once and gives the disk a level, 4, that
    // differs from the 5 written inside the batch.
    GameConstant::setCurrentLevel(4);
    {
        GameConstant::Batch outcome;
        GameConstant::setCurrentLevel(5);
        GameConstant::addMoney(30);
        {
            // Its end must not commit, since outcome is still open: the ticket is checked to be
            // missing from the file below.
            GameConstant::Batch inner;
            GameConstant::addTicket(1);
        }
        EXPECT_EQ(GameConstant::getCurrentLevel(), 5);
        EXPECT_EQ(GameConstant::getTotalMoney(), 30);
        // Opened while the batch is still open, so it shows the file as another reader would find
        // it: the old level and neither of the new keys.
        PreferenceStore onDisk(path);
        EXPECT_EQ(onDisk.getInt(GameConstant::KEY_CURRENT_LEVEL, 1), 4);
        EXPECT_FALSE(onDisk.hasKey(GameConstant::KEY_MONEY));
        EXPECT_FALSE(onDisk.hasKey(GameConstant::KEY_TICKET));
    }
    EXPECT_FALSE(store.hasPendingWrites());
    PreferenceStore onDisk(path);
    EXPECT_EQ(onDisk.getInt(GameConstant::KEY_CURRENT_LEVEL, 1), 5);
    EXPECT_EQ(onDisk.getInt(GameConstant::KEY_MONEY, 0), 30);
    EXPECT_EQ(onDisk.getInt(GameConstant::KEY_TICKET, 0), 1);

    // A batch in which nothing asked for a flush commits nothing.
    { GameConstant::Batch idle; store.setInt("unflushed", 1); }
    // setInt goes straight to the store and leaves its write pending, whereas the GameConstant
    // setters have theirs on disk when they return.
    EXPECT_TRUE(store.hasPendingWrites());
}

// Progress written by another version or by hand in another form reads as the number it spells; what
// spells no number plays on the default with a warning, as out-of-range values do.
TEST_F(GameConstantFile, ProgressStoredInAnotherFormReadsAsItsNumber) {
    // sql is pasted into the INSERT as a literal, so its inner quotes matter: '25' is text, 25.0 a
    // real and 3 an integer. Where warns is true, expected is the getter's default, for instance
    // level 1 for 25.5 and money 0 for 1e300, which no int can hold.
    const struct {
        std::string_view key;
        const char* sql;
        int (*get)();
        int expected;
        bool warns;
    } cases[] = {
        {GameConstant::KEY_CURRENT_LEVEL, "'25'", GameConstant::getCurrentLevel, 25, false},
        {GameConstant::KEY_CURRENT_LEVEL, "25.0", GameConstant::getCurrentLevel, 25, false},
        {GameConstant::KEY_CURRENT_LEVEL, "'level 25'", GameConstant::getCurrentLevel, 1, true},
        {GameConstant::KEY_CURRENT_LEVEL, "25.5", GameConstant::getCurrentLevel, 1, true},
        {GameConstant::KEY_MONEY, "1234.0", GameConstant::getTotalMoney, 1234, false},
        {GameConstant::KEY_MONEY, "'1234'", GameConstant::getTotalMoney, 1234, false},
        {GameConstant::KEY_MONEY, "1e300", GameConstant::getTotalMoney, 0, true},
        {GameConstant::KEY_TICKET, "'3'", GameConstant::getTotalTicket, 3, false},
        {GameConstant::KEY_EQUIPED_CHAR, "2.0", GameConstant::getEquipedCharacter, 2, false},
        {GameConstant::KEY_SOUND, "'0'", [] { return int{GameConstant::isSoundOn()}; }, 0, false},
        {GameConstant::KEY_SOUND, "'off'", [] { return int{GameConstant::isSoundOn()}; }, 1, true},
        {GameConstant::KEY_CHARACTER_LIST, "3", [] { return GameConstant::countPurchasedCharacter(); }, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.sql);
        // Each case needs a file with only its own row. The previous iteration's stores are
        // already destroyed at this point.
        fs::remove_all(dir);
        fs::create_directories(dir);
        { PreferenceStore create(path); }
        // The store above has created the file with its prefs table and closed again, so the row
        // can be planted through SQLite directly, bypassing the types the store would write.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        std::string insert = "INSERT INTO prefs VALUES ('" + std::string(c.key) + "', " + c.sql + ")";
        EXPECT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        // Starts before the store opens, so a warning counts whether it is logged on loading or on
        // reading.
        engine::LogCapture log;
        PreferenceStore store(path);
        Prefs::use(&store);
        EXPECT_EQ(c.get(), c.expected);
        // Looks for the key in quotes. A bad value must be reported exactly once, and a value that
        // merely has another form not at all.
        EXPECT_EQ(log.count(std::string("\"") + std::string(c.key) + "\""), c.warns ? 1 : 0);
        Prefs::use(nullptr);
    }
    // Once written by the game, the value has its own type again.
    PreferenceStore store(path);
    Prefs::use(&store);
    // The file is still that of the last case, whose character list is the bare integer 3. That
    // reads as the default "0;", so the purchase appends to it and replaces the row with proper
    // text.
    GameConstant::purchaseCharacter(3);
    EXPECT_EQ(GameConstant::getPurchasedCharacter(), "0;3;");
}

namespace {

// Sent through the pipe as raw bytes, which works because both ends are the same program. It is
// far smaller than the size up to which POSIX keeps pipe writes whole, so a kill cannot leave half
// a record.
struct Progress {
    int level;
    int money;
};

// Runs in the forked child: advances progress through the game's own operations and reports each
// completed round to the parent, until it is killed.
[[noreturn]] void writeProgressUntilKilled(const std::string& path, int reportFd) {
    // Opened in the child from the path, so each child carries on from what the previous one left
    // on disk.
    PreferenceStore store(path);
    Prefs::use(&store);
    for (;;) {
        // Level and money are deliberately not in a Batch: each is flushed on its own, so a kill
        // between them leaves the level one step ahead.
        GameConstant::setCurrentLevel(GameConstant::getCurrentLevel() + 1);
        GameConstant::addMoney(1);
        Progress done{GameConstant::getCurrentLevel(), GameConstant::getTotalMoney()};
        // Reported only after both calls have returned, so anything the parent reads should
        // already be on disk. _exit leaves without running the test program's cleanup in the
        // child.
        if (write(reportFd, &done, sizeof done) != sizeof done) _exit(1);
    }
}


}  // namespace

TEST_F(GameConstantFile, EveryReportedFlushSurvivesSigkillAtRandomMoments) {
    std::mt19937 random(20240601);  // fixed, so a failing schedule can be replayed
    Progress known{1, 0};           // what the store must at least hold
    int roundsWithReports = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeProgressUntilKilled(path, fds[1]);
        }
        // Without this the parent would itself keep the write end open, and the read loop below
        // would never see the end of the pipe.
        close(fds[1]);
        // From 0 to just under 25 ms, so kills fall both during start-up and in the middle of
        // writing.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 25000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that left by itself, through the _exit after a failed report, fails here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        Progress report{};
        bool reported = false;
        while (read(fds[0], &report, sizeof report) == sizeof report) reported = true;
        close(fds[0]);
        // With no report this round, known keeps the state found on disk in an earlier round,
        // which must still hold.
        if (reported) {
            ++roundsWithReports;
            known = report;
        }

        if (!fs::exists(path)) continue;  // killed before the store created its file
        ASSERT_EQ(integrityCheck(path), "ok");
        engine::LogCapture log;
        PreferenceStore after(path);
        // Reopening after a kill must not log anything. The message is evaluated only on failure,
        // when there is a first line to show.
        ASSERT_TRUE(log.lines().empty()) << log.lines()[0].text;
        Progress stored{after.getInt(GameConstant::KEY_CURRENT_LEVEL, 1),
                        after.getInt(GameConstant::KEY_MONEY, 0)};
        // The kill may land after a flush that was not reported yet: at most one step ahead each.
        EXPECT_GE(stored.level, known.level);
        // If the last report was level 7 and money 6, a kill right after the next level flush
        // leaves 8 and 6, and one after the money flush 8 and 7.
        EXPECT_LE(stored.level, known.level + 1);
        EXPECT_GE(stored.money, known.money);
        EXPECT_LE(stored.money, known.money + 1);
        // The next child starts from these values, so its bounds must too, including any step that
        // was never reported.
        known = stored;
    }
    // Guards against a run in which every child died before its first report, which would prove
    // little.
    EXPECT_GT(roundsWithReports, 0);
    RecordProperty("roundsWithReports", roundsWithReports);
    RecordProperty("finalLevel", known.level);
}
