#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::PreferenceEntry;
using engine::PreferenceStore;
using engine::PreferenceValue;

namespace {

class PreferenceStoreFile : public ::testing::Test {
  protected:
    support::TempDir temp{"prefs"};

    std::string readFile(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    void writeFile(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    void execRaw(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    std::vector<fs::path> movedAside() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().starts_with("prefs.db.corrupt-"))
                out.push_back(entry.path());
        return out;
    }

    std::string dir = temp.path(), path = dir + "/prefs.db";
};

bool sameEntries(const std::vector<PreferenceEntry>& a, const std::vector<PreferenceEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].value != b[i].value) return false;
    return true;
}

}  // namespace

TEST_F(PreferenceStoreFile, ValuesSurviveReopenWithTheirTypeAndExactBytes) {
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

TEST(PreferenceStore, ReadsWithAnotherTypeOrAbsentKeyGiveTheDefault) {
    PreferenceStore store;
    store.setInt("i", 5);
    store.setFloat("f", 2.5f);
    store.setString("s", "5");
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    const Case cases[] = {
        {"i", 5, -1.0f, "default"},
        {"f", -1, 2.5f, "default"},
        {"s", -1, -1.0f, "5"},
        {"absent", -1, -1.0f, "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.getInt(c.key, -1), c.asInt);
        EXPECT_EQ(store.getFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(store.getString(c.key, "default"), c.asString);
        EXPECT_EQ(store.hasKey(c.key), std::string(c.key) != "absent");
    }
    store.setString("i", "now text");
    EXPECT_EQ(store.getInt("i", -1), -1);
    EXPECT_EQ(store.getString("i"), "now text");
}

TEST_F(PreferenceStoreFile, WritesAndDeletesReachTheFileOnlyOnFlush) {
    PreferenceStore store(path);
    store.setInt("kept", 1);
    store.setInt("doomed", 2);
    EXPECT_TRUE(store.hasPendingWrites());
    EXPECT_FALSE(PreferenceStore(path).hasKey("kept"));
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(store.hasPendingWrites());
    EXPECT_EQ(PreferenceStore(path).getInt("doomed"), 2);

    store.deleteKey("doomed");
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
    store.setCommitHook([&] { seenOnDisk.push_back(PreferenceStore(path).getInt("n", -1)); });
    ASSERT_TRUE(store.flush());  // nothing pending: nothing committed
    store.setInt("n", 1);
    ASSERT_TRUE(store.flush());
    store.setInt("n", 2);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(seenOnDisk, (std::vector<int>{1, 2}));

    PreferenceStore memory;
    bool called = false;
    memory.setCommitHook([&] { called = true; });
    memory.setInt("n", 1);
    ASSERT_TRUE(memory.flush());
    EXPECT_FALSE(called);
    EXPECT_EQ(memory.journalMode(), "");
}

TEST_F(PreferenceStoreFile, DestructionFlushesWhatWasNeverFlushed) {
    { PreferenceStore(path).setString("last words", "saved"); }
    EXPECT_EQ(PreferenceStore(path).getString("last words"), "saved");
}

TEST_F(PreferenceStoreFile, FilesThatAreNotOurDatabaseAreMovedAsideAndTheStoreStartsEmpty) {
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
        fs::remove_all(dir);
        fs::create_directory(dir);
        makeFile();
        std::string original = readFile(path);
        LogCapture log;
        {
            PreferenceStore store(path);
            EXPECT_TRUE(store.entries().empty());
            EXPECT_TRUE(store.isPersistent());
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
        EXPECT_FALSE(store.flush());
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(movedAside().empty());
    EXPECT_EQ(PreferenceStore(path).getInt("money"), 500);

    LogCapture log;
    PreferenceStore directory(dir);
    EXPECT_FALSE(directory.isPersistent());
    EXPECT_EQ(log.count(dir), 1);
    EXPECT_TRUE(fs::is_directory(dir));
}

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
    engine::Prefs::use(&installed);
    EXPECT_FALSE(engine::Prefs::store().hasKey("fallback"));
    engine::Prefs::store().setInt("installed", 4);
    EXPECT_EQ(installed.getInt("installed"), 4);
    engine::Prefs::use(nullptr);
    EXPECT_EQ(engine::Prefs::store().getInt("fallback"), 3);
}
