// The key-value preference store: typed values in memory, committed to an SQLite file on flush.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// One stored value: an integer, a float or a string.
using PreferenceValue = std::variant<int, float, std::string>;

/// A key with its stored value, as listed by `PreferenceStore::entries()`.
struct PreferenceEntry {
    std::string key;
    PreferenceValue value;
};

/// Reads and writes go to memory at once; `flush()` commits every write since the last flush in one
/// transaction with full sync, so a flushed value survives a killed process or lost power. A read with
/// a type other than the stored one yields the caller's default. A file that is not a preference
/// database of ours (corrupt, another format, another schema) is moved aside with one log line and the
/// store starts empty; a file that cannot be opened for another reason (locked, no permission) is left
/// untouched and the store runs in memory only. Main thread only.
///
/// On the web the file lives in the page's memory file system over IndexedDB, and SQLite's syncs reach
/// only memory. There the application installs a commit hook that writes the file system through to
/// IndexedDB after every committed flush, one copy at a time, and a flush committed while a copy is in
/// flight is copied as soon as that copy ends, without a timer. IndexedDB stores a copy in one transaction,
/// so the stored file is always one committed flush in full; a tab closed or killed loses at most the
/// flushes whose copy had not finished. What lost power keeps is the browser's IndexedDB durability.
class PreferenceStore {
  public:
    /// A store that lives in memory only; `flush()` succeeds and persists nothing. For tests and tools.
    PreferenceStore();
    /// Opens or creates the database at `path` (e.g. the data folder's prefs.db) and loads every value.
    explicit PreferenceStore(std::string path);
    /// Flushes pending writes, then closes the file.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The stored integer, or `defaultValue` when the key is absent or holds another type.
    int getInt(std::string_view key, int defaultValue = 0) const;
    /// The stored float, or `defaultValue` when the key is absent or holds another type.
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    /// The stored string, or `defaultValue` when the key is absent or holds another type.
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

    /// Stores an integer under `key`, replacing any value of any type; persisted by the next flush.
    void setInt(std::string_view key, int value);
    /// Stores a float; NaN cannot be stored and is refused with a log line (the key keeps its value).
    void setFloat(std::string_view key, float value);
    /// Stores a string (any bytes); persisted by the next flush.
    void setString(std::string_view key, std::string_view value);

    /// True when `key` holds a value of any type.
    bool hasKey(std::string_view key) const;
    /// Removes `key`; the removal is persisted by the next flush. Absent keys are ignored.
    void deleteKey(std::string_view key);
    /// Every stored value, ordered by key.
    std::vector<PreferenceEntry> entries() const;

    /// Commits every pending write in one transaction. On failure logs one line, keeps the writes
    /// pending for the next flush and returns false. A store whose file could not be opened (logged
    /// then) drops the writes and returns false; the in-memory store returns true.
    bool flush();
    /// Called after every flush that committed writes to the file (not for the in-memory store); the web
    /// application copies the file to lasting storage from it.
    void setCommitHook(std::function<void()> hook) { commitHook_ = std::move(hook); }
    /// SQLite's journal mode for the open file ("wal", "delete", ...); empty when no file is open.
    std::string journalMode() const;
    /// True when writes are waiting for a flush.
    bool hasPendingWrites() const { return !pending_.empty(); }
    /// True when the store is backed by a file (false for the in-memory store and after a failed open).
    bool isPersistent() const { return db_ != nullptr; }
    /// The database path given at construction; empty for the in-memory store.
    const std::string& path() const { return path_; }

  private:
    enum class OpenResult { Ok, NotOurs, Unavailable };

    void open();
    OpenResult tryOpen(std::string& reason);
    int loadValues();
    void close();
    bool moveAside(const std::string& reason);
    void put(std::string_view key, PreferenceValue value);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::map<std::string, PreferenceValue, std::less<>> values_;
    /// Keys written since the last flush; an empty optional is a deletion.
    std::map<std::string, std::optional<PreferenceValue>, std::less<>> pending_;
    std::function<void()> commitHook_;
};

}  // namespace engine
