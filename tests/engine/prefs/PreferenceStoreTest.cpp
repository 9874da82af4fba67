/*
 * Exercises a key-value store backed by an SQLite file, from plain round trips to damaged files,
 * locks and full disks. Setters change the store's memory at once, and flush or destruction
 * carries the changes to the file, so the tests look at the file through a second store or a raw
 * SQLite connection on the same path. When a commit fails, flush returns false and the store's own
 * thread retries, which is why those tests poll instead of expecting a result at once. The log is
 * captured throughout, because the number of lines is part of the behaviour checked.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "support/FaultVfs.h"
#include "support/IntegrityCheck.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::PreferenceEntry;
using engine::PreferenceStore;
using engine::PreferenceValue;
using support::integrityCheck;

namespace {

// Gives each test a fresh directory and the path of a database in it. The file does not exist
// until a helper or a store creates it.
class PreferenceStoreFile : public ::testing::Test {
  protected:
    // Must stay above dir and path: members are initialised in declaration order, and those two
    // are built from this one.
    support::TempDir temp{"prefs"};

    // Reads in binary so that two results can be compared byte for byte. A file that cannot be
    // opened gives an empty string, not a failure.
    std::string readFile(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Replaces the whole content. The temporary stream closes at the end of the statement, so the
    // bytes are in the file before a store opens it.
    void writeFile(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    // Changes the file behind the store's back, creating it if it is missing. A failed ASSERT here
    // leaves only this helper, and the calling test carries on.
    void execRaw(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Matches on the name's prefix, so the database itself and its -wal and -shm companions are
    // not counted.
    std::vector<fs::path> movedAside() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().starts_with("prefs.db.corrupt-"))
                out.push_back(entry.path());
        return out;
    }

    std::string dir = temp.path(), path = dir + "/prefs.db";
};


// Waits up to ten seconds for `done`: the store's thread retries at its own pace.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The condition is asked again after the loop, so a change during the last sleep still counts.
    // It also runs twice on success, so it must be free of side effects.
    return done();
}

/// Another program's connection to the same file.
class OtherConnection {
  public:
    explicit OtherConnection(const std::string& file) { sqlite3_open(file.c_str(), &db_); }
    ~OtherConnection() { sqlite3_close(db_); }
    // Runs on the one connection kept by the object, so a transaction begun in one call stays
    // open, with its locks, until a later call ends it or the destructor closes the connection.
    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

  private:
    sqlite3* db_ = nullptr;
};

/// Files opened during the test go through the fault layer: a disk that can run full.
class PreferenceStoreDisk : public PreferenceStoreFile {
  protected:
    // Runs before the test body opens a store, and TearDown runs after the body's local stores are
    // destroyed, so a store's file is opened and closed under the same layer.
    void SetUp() override { support::FaultVfs::install(); }
    void TearDown() override { support::FaultVfs::uninstall(); }
};

// Compares position by position, so order matters. Values are variants, so the type counts too: an
// int 7 and a float 7 are different.
bool sameEntries(const std::vector<PreferenceEntry>& a, const std::vector<PreferenceEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].value != b[i].value) return false;
    return true;
}

}  // namespace

TEST_F(PreferenceStoreFile, ValuesSurviveReopenWithTheirTypeAndExactBytes) {
    // Keep new cases in ascending key order: they are compared by position with what entries()
    // returns. The string with a NUL needs its explicit length of 3, or it would end at "a".
    const std::vector<PreferenceEntry> cases = {
        {"", std::string("empty key")},
        {"float.inf", -INFINITY},
        {"float.small", 1e-30f},
        {"float.tenth", 0.1f},
        {"int.max", INT_MAX},
        {"int.min", INT_MIN},
        {"int.zero", 0},
        {"key'; DELETE FROM prefs; --", 7},
        {"str.empty", std::string()},
        {"str.injection", std::string("'); DROP TABLE prefs; --")},
        {"str.list", std::string("0;3;1;")},
        {"str.nul", std::string("a\0b", 3)},
        {"str.quotes", std::string("it's \"quoted\"")},
        {"str.unicode", std::string("na\xC3\xAFve \xE2\x98\x83")},
    };
    {
        PreferenceStore store(path);
        for (const auto& [key, value] : cases) {
            // Picks the setter from the type the variant holds, so each value is stored as its own
            // type and must come back as that one.
            if (const int* i = std::get_if<int>(&value))
                store.setInt(key, *i);
            else if (const float* f = std::get_if<float>(&value))
                store.setFloat(key, *f);
            else
                store.setString(key, std::get<std::string>(value));
        }
        ASSERT_TRUE(store.flush());
    }
    PreferenceStore reopened(path);
    EXPECT_TRUE(sameEntries(reopened.entries(), cases));
}

// A value stored in another form (by an older version, a tool, a hand edit) reads as the number it spells;
// anything else reads as the default with one warning for the key, however often and as whatever type it is
// read.
TEST_F(PreferenceStoreFile, NumbersInAnotherFormReadAsThatNumberAndAnythingElseWarnsOnce) {
    // -1 and "default" are the fallbacks passed to the getters below, so in these columns they
    // mean that the value was refused. For '0.5' the float read gives 0.5, while the int read
    // gives -1 and warns, since no int equals it.
    const struct {
        const char* sql;  // the stored value, as an SQL literal
        int asInt;
        float asFloat;
        const char* asString;
        bool intWarns, floatWarns, stringWarns;
    } cases[] = {
        {"25", 25, 25.0f, "default", false, false, true},
        {"25.0", 25, 25.0f, "default", false, false, true},
        {"1234.0", 1234, 1234.0f, "default", false, false, true},
        {"'25'", 25, 25.0f, "25", false, false, false},
        {"'-7'", -7, -7.0f, "-7", false, false, false},
        {"'25.0'", 25, 25.0f, "25.0", false, false, false},
        {"'2e3'", 2000, 2000.0f, "2e3", false, false, false},
        {"'0.5'", -1, 0.5f, "0.5", true, false, false},
        {"2.5", -1, 2.5f, "default", true, false, true},
        {"1e12", -1, 1e12f, "default", true, false, true},
        {"'abc'", -1, -1.0f, "abc", true, true, false},
        {"' 25'", -1, -1.0f, " 25", true, true, false},
        {"''", -1, -1.0f, "", true, true, false},
        {"'0x10'", -1, -1.0f, "0x10", true, true, false},
        {"'inf'", -1, -1.0f, "inf", true, true, false},
        {"'99999999999'", -1, static_cast<float>(99999999999.0), "99999999999", true, false, false},
    };
    { PreferenceStore create(path); }
    // The store created just above has already made the prefs table, so plain inserts are enough.
    // They name the keys k0 to k15 after their row.
    std::string insert = "BEGIN;";
    for (size_t i = 0; i < std::size(cases); ++i)
        insert += "INSERT INTO prefs VALUES ('k" + std::to_string(i) + "', " + cases[i].sql + ");";
    execRaw(insert + "COMMIT;");

    LogCapture log;
    PreferenceStore store(path);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        std::string key = "k" + std::to_string(i);
        SCOPED_TRACE(c.sql);
        // Emptied for each case, so the count below covers this key's reads alone.
        log.clear();
        // Two rounds of three getters make six reads. For 2.5 the int and the string read both
        // misfit, in both rounds, and still one warning is expected.
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(store.getInt(key, -1), c.asInt);
            EXPECT_EQ(store.getFloat(key, -1.0f), c.asFloat);
            EXPECT_EQ(store.getString(key, "default"), c.asString);
        }
        // The key is searched with its quotes, so "k1" would not match inside "k10". The three
        // flags are or-ed before the conditional picks 1 or 0.
        EXPECT_EQ(log.count("\"" + key + "\""), c.intWarns || c.floatWarns || c.stringWarns ? 1 : 0);
    }
    // A key written again warns again when its new value does not fit either.
    store.setString("k0", "now text");
    log.clear();
    // k0 has warned already, when its number 25 was read as a string. Writing it must have reset
    // that, or this read would stay silent.
    EXPECT_EQ(store.getInt("k0", -1), -1);
    EXPECT_TRUE(log.contains("now text"));
    // A key that was never stored is not a misfit: it gives the default without a warning.
    EXPECT_EQ(store.getInt("absent", -1), -1);
    EXPECT_FALSE(log.contains("absent"));
}

TEST_F(PreferenceStoreFile, WritesAndDeletesReachTheFileOnlyOnFlush) {
    PreferenceStore store(path);
    store.setInt("kept", 1);
    store.setInt("doomed", 2);
    EXPECT_TRUE(store.hasPendingWrites());
    // The temporary second store sees only what is committed, so it stands for the file while the
    // first store answers from its pending state.
    EXPECT_FALSE(PreferenceStore(path).hasKey("kept"));
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(store.hasPendingWrites());
    EXPECT_EQ(PreferenceStore(path).getInt("doomed"), 2);

    store.deleteKey("doomed");
    // The delete shows at once in this store, while the file keeps the row until the next flush.
    EXPECT_FALSE(store.hasKey("doomed"));
    EXPECT_TRUE(PreferenceStore(path).hasKey("doomed"));
    ASSERT_TRUE(store.flush());
    PreferenceStore after(path);
    EXPECT_FALSE(after.hasKey("doomed"));
    EXPECT_EQ(after.getInt("kept"), 1);
}

// The web copies the file to IndexedDB from the hook: it must run after each commit and only then, and the
// journal mode it reports is the one the file really has.
TEST_F(PreferenceStoreFile, TheCommitHookRunsAfterEveryCommittedFlushAndOnlyThen) {
    PreferenceStore store(path);
    EXPECT_EQ(store.journalMode(), "wal");
    std::vector<int> seenOnDisk;
    // Opens the file afresh from inside the hook. A hook run before its commit would record the
    // previous state: -1 for the first write, 1 for the second.
    store.setCommitHook([&] { seenOnDisk.push_back(PreferenceStore(path).getInt("n", -1)); });
    ASSERT_TRUE(store.flush());  // nothing pending: nothing committed
    store.setInt("n", 1);
    ASSERT_TRUE(store.flush());
    store.setInt("n", 2);
    ASSERT_TRUE(store.flush());
    // Checks count and timing together: a call for the empty flush would have put a -1 in front.
    EXPECT_EQ(seenOnDisk, (std::vector<int>{1, 2}));

    // With no path there is no file to copy, so flush succeeds without calling the hook and the
    // journal mode is empty.
    PreferenceStore memory;
    bool called = false;
    memory.setCommitHook([&] { called = true; });
    memory.setInt("n", 1);
    ASSERT_TRUE(memory.flush());
    EXPECT_FALSE(called);
    EXPECT_EQ(memory.journalMode(), "");
}

// No flush is called here. The temporary store dies at the end of its statement, and its
// destructor has to write what is pending.
TEST_F(PreferenceStoreFile, DestructionFlushesWhatWasNeverFlushed) {
    { PreferenceStore(path).setString("last words", "saved"); }
    EXPECT_EQ(PreferenceStore(path).getString("last words"), "saved");
}

TEST_F(PreferenceStoreFile, FilesThatAreNotOurDatabaseAreMovedAsideAndTheStoreStartsEmpty) {
    // 300 values of 200 bytes make at least 60000 bytes, so halving the file cuts away real
    // content. The inner scope closes the store first, so nothing is written after the cut.
    auto ourDatabaseCutInHalf = [this] {
        {
            PreferenceStore store(path);
            for (int i = 0; i < 300; ++i) store.setString("key" + std::to_string(i), std::string(200, 'x'));
        }
        fs::resize_file(path, fs::file_size(path) / 2);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"text", [this] { writeFile("money=100\nlevel=7\n"); }},
        {"sqlite header then garbage",
         [this] { writeFile(std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a')); }},
        {"another program's database",
         [this] {
             execRaw("CREATE TABLE scores (name TEXT, points INT); INSERT INTO scores VALUES ('a', 1)");
         }},
        {"our stamp without our table",
         [this] { execRaw("PRAGMA application_id = 1397510992; CREATE TABLE other (x)"); }},
        {"our database cut in half", ourDatabaseCutInHalf},
    };
    for (const auto& [name, makeFile] : cases) {
        SCOPED_TRACE(name);
        // Starts each case in an empty directory, or files moved aside by earlier cases would add
        // to the count of one expected below.
        fs::remove_all(dir);
        fs::create_directory(dir);
        makeFile();
        // Taken before the store opens the file, to prove later that the file was moved and not
        // altered.
        std::string original = readFile(path);
        LogCapture log;
        {
            PreferenceStore store(path);
            EXPECT_TRUE(store.entries().empty());
            EXPECT_TRUE(store.isPersistent());
            // Flushed by the destructor at the end of the scope. It shows that a new database now
            // stands at the old path.
            store.setInt("fresh", 1);
        }
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(path), 1);
        std::vector<fs::path> moved = movedAside();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(log.contains(moved[0].string()));
        EXPECT_TRUE(readFile(moved[0].string()) == original) << "the moved file was changed";
        EXPECT_EQ(PreferenceStore(path).getInt("fresh"), 1);
    }
}

// SQLite takes a file of zero bytes as an empty database, so unlike the cases above there is
// nothing to move aside or report.
TEST_F(PreferenceStoreFile, EmptyFileIsANewStoreAndNothingIsLogged) {
    writeFile("");
    LogCapture log;
    PreferenceStore store(path);
    store.setInt("a", 1);
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(movedAside().empty());
}

TEST_F(PreferenceStoreFile, AFileThatCannotBeOpenedIsLeftAloneAndTheStoreRunsInMemory) {
    { PreferenceStore(path).setInt("money", 500); }
    // Another copy of the game holds the file exclusively.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // The uncommitted 600 stays private to this connection. After the rollback the file must read
    // 500, neither this value nor the 1 written by the store that was shut out.
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 600",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    {
        LogCapture log;
        PreferenceStore store(path);
        EXPECT_FALSE(store.isPersistent());
        EXPECT_EQ(log.count(path), 1);
        store.setInt("money", 1);
        EXPECT_EQ(store.getInt("money"), 1);
        // False although memory took the write: a store that was given a path it could not open
        // reports that nothing was saved, while one made without a path returns true.
        EXPECT_FALSE(store.flush());
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // A lock says nothing about damage, so the file must keep its place.
    EXPECT_TRUE(movedAside().empty());
    EXPECT_EQ(PreferenceStore(path).getInt("money"), 500);

    LogCapture log;
    PreferenceStore directory(dir);
    EXPECT_FALSE(directory.isPersistent());
    EXPECT_EQ(log.count(dir), 1);
    EXPECT_TRUE(fs::is_directory(dir));
}

// The refused write leaves the earlier 0.5 in place and is logged under its key. SQLite turns a
// bound NaN into NULL, so it could not be read back as a number.
TEST(PreferenceStore, NaNIsRefusedSoItCannotSpoilTheFlushThatCarriesIt) {
    LogCapture log;
    PreferenceStore store;
    store.setFloat("volume", 0.5f);
    store.setFloat("volume", NAN);
    EXPECT_EQ(store.getFloat("volume"), 0.5f);
    EXPECT_TRUE(log.contains("volume"));
}

TEST(Prefs, FallsBackToAnInMemoryStoreUntilOneIsInstalled) {
    engine::Prefs::store().setInt("fallback", 3);
    EXPECT_TRUE(engine::Prefs::flush());
    EXPECT_FALSE(engine::Prefs::store().isPersistent());

    PreferenceStore installed;
    // Only the pointer is handed over: writes through Prefs land in this local object, so it must
    // be uninstalled before it goes out of scope.
    engine::Prefs::use(&installed);
    EXPECT_FALSE(engine::Prefs::store().hasKey("fallback"));
    engine::Prefs::store().setInt("installed", 4);
    EXPECT_EQ(installed.getInt("installed"), 4);
    engine::Prefs::use(nullptr);
    // The fallback store was set aside, not discarded, so its value is still there.
    EXPECT_EQ(engine::Prefs::store().getInt("fallback"), 3);
}

TEST_F(PreferenceStoreDisk, AFullDiskKeepsEveryWriteAndStoresThemOnceSpaceIsBack) {
    // Declared outside the store's scope, so lines logged by the store's destructor are caught as
    // well.
    LogCapture log;
    {
        PreferenceStore store(path);
        store.setInt("level", 1);
        ASSERT_TRUE(store.flush());

        // The log has to grow for a value this size, and the disk has no byte left.
        support::FaultVfs::setFreeBytes(0);
        store.setString("notes", std::string(60000, 'n'));
        for (int level = 2; level <= 20; ++level) {
            // Each of these 19 rounds fails to commit, yet the newest value must win in memory and
            // later in the file.
            store.setInt("level", level);
            EXPECT_FALSE(store.flush()) << level;
        }
        EXPECT_EQ(store.getInt("level"), 20);
        EXPECT_TRUE(store.hasPendingWrites());
        ASSERT_TRUE(eventually([&] { return store.failedCommits() >= 4; }));
        EXPECT_EQ(log.count(path), 1) << "one line for the whole outage";
        EXPECT_TRUE(log.contains("full"));

        support::FaultVfs::setFreeBytes(-1);
        // No flush is called after the space returns: the store's own thread has to finish the
        // job.
        ASSERT_TRUE(eventually([&] { return !store.hasPendingWrites(); }));
        EXPECT_TRUE(log.contains("takes writes again"));
        store.setInt("level", 21);
        EXPECT_TRUE(store.flush()) << "commits on the main thread again";
    }
    EXPECT_EQ(integrityCheck(path), "ok");
    PreferenceStore reopened(path);
    EXPECT_EQ(reopened.getInt("level"), 21);
    EXPECT_EQ(reopened.getString("notes"), std::string(60000, 'n'));
    EXPECT_EQ(log.count("lost"), 0);
}

// The space the store's own log holds is given back before a retry: with the disk still full, the writes
// get stored once the log can be emptied (here: once another program's reader lets go of it).
TEST_F(PreferenceStoreDisk, AFullDiskIsMetByTruncatingTheStoresOwnLog) {
    PreferenceStore store(path);
    store.setString("big", std::string(50000, 'a'));
    ASSERT_TRUE(store.flush());
    // Once checkpointed, the value's pages are in the database file, and later versions overwrite them in
    // place: a checkpoint on the full disk needs no new space.
    ASSERT_TRUE(eventually([&] { return fs::file_size(path) > 50000; }));
    OtherConnection reader(path);
    // BEGIN alone takes no snapshot in SQLite; the SELECT does. From then on the log cannot be
    // restarted under this reader.
    ASSERT_EQ(reader.exec("BEGIN; SELECT count(*) FROM prefs;"), SQLITE_OK);
    // 'b' to 'k' makes ten versions of 50000 bytes, so the log grows to at least 500000 bytes.
    for (char c = 'b'; c < 'l'; ++c) {  // the reader keeps every version in the log
        store.setString("big", std::string(50000, c));
        ASSERT_TRUE(store.flush());
    }
    // Room for a few pages of the database, not for the next flush in the log.
    support::FaultVfs::setFreeBytes(16 * 1024);
    store.setInt("level", 5);
    store.setString("notes", std::string(50000, 'n'));
    EXPECT_FALSE(store.flush());
    ASSERT_TRUE(eventually([&] { return store.failedCommits() >= 2; }));
    EXPECT_TRUE(store.hasPendingWrites());

    // Ends the snapshot without adding any free space, so the pending writes can only fit once the
    // log has been emptied.
    ASSERT_EQ(reader.exec("COMMIT"), SQLITE_OK);
    ASSERT_TRUE(eventually([&] { return !store.hasPendingWrites(); }));
    EXPECT_GT(support::FaultVfs::freeBytes(), 300 * 1024) << "the log's old versions were given back";
    EXPECT_EQ(PreferenceStore(path).getInt("level"), 5);
}

TEST_F(PreferenceStoreFile, ALockHeldByAnotherProgramIsRiddenOutWithoutWaitingInTheFlush) {
    LogCapture log;
    {
        PreferenceStore store(path);
        store.setInt("level", 1);
        ASSERT_TRUE(store.flush());
        OtherConnection other(path);
        // In WAL mode this shuts out other writers but not readers. The store was opened before
        // it, so it stays persistent and its commits fail.
        ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        for (int level = 2; level <= 10; ++level) {
            store.setInt("level", level);
            EXPECT_FALSE(store.flush()) << level;
        }
        EXPECT_EQ(store.getInt("level"), 10);
        ASSERT_TRUE(eventually([&] { return store.failedCommits() >= 4; }));
        EXPECT_EQ(log.count(path), 1) << "one line for the whole lock";
        EXPECT_TRUE(log.contains("locked"));

        ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
        ASSERT_TRUE(eventually([&] { return !store.hasPendingWrites(); }));
        EXPECT_EQ(PreferenceStore(path).getInt("level"), 10);
        store.setInt("level", 11);
        EXPECT_TRUE(store.flush());
    }
    // Still locked when the game ends: one last try, then one line naming what is lost.
    {
        // Declared before the store and so destroyed after it: the lock is still held while the
        // store's destructor makes its last try.
        OtherConnection other(path);
        PreferenceStore store(path);
        ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        store.setInt("level", 12);
        EXPECT_FALSE(store.flush());
        ASSERT_TRUE(eventually([&] { return store.failedCommits() >= 2; }));
        // Drops the lines about the outage, so the count below covers only what the destructor
        // logs.
        log.clear();
    }
    EXPECT_EQ(log.count("lost 1 write that could not be stored to " + path), 1);
    EXPECT_EQ(integrityCheck(path), "ok");
    // The 12 was the one lost write, so the file still has the 11 flushed before.
    EXPECT_EQ(PreferenceStore(path).getInt("level"), 11);
}
