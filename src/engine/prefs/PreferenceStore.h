// The key-value preference store: typed values in memory, committed to an SQLite file on flush.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
/// transaction. A file that is not a preference database of ours (corrupt, another format, another schema)
/// is moved aside with one log line and the store starts empty; a file that cannot be opened for another
/// reason (locked, no permission) is left untouched and the store runs in memory only. Main thread only.
///
/// What a kill and a power cut keep (native builds): the file is in write-ahead-log mode, and a commit is an
/// append to the log in the operating system's cache; nothing on the main thread waits for the disk (its
/// connection never syncs). A flush that returned true survives the process being killed (SIGKILL, a
/// crash, the phone closing the app) at any moment after it returned. The store's thread checkpoints after
/// every commit: it syncs the log, copies it into the database file and syncs that. A power cut or an
/// operating-system crash may lose the flushes committed since a checkpoint last synced the log (as one
/// follows every commit, normally the last few milliseconds of play; more while the disk is slow), never
/// part of a flush: the database file is written by checkpoints only, after the log they copy is on the
/// disk, so after a power cut the file holds whole flushes, oldest first, and its integrity check passes.
///
/// A commit that fails (disk full, the file locked by another program, an I/O error) never stalls the
/// frame: SQLite does not wait for locks on the main thread, the writes stay pending and the store's thread
/// retries them, oldest first, at growing intervals up to two seconds, making room first after a full disk
/// by truncating its own log. The first failure of a run is logged once with its reason, and the recovery
/// once; retries are silent. Writes still pending when the store closes get one last try, then one line.
///
/// On the web the file lives in the page's memory file system over IndexedDB, and SQLite's syncs reach
/// only memory. There the application installs a commit hook that writes the file system through to
/// IndexedDB after every committed flush, one copy at a time, and a flush committed while a copy is in
/// flight is copied as soon as that copy ends, without a timer. IndexedDB stores a copy in one transaction,
/// so the stored file is always one committed flush in full; a tab closed or killed loses at most the
/// flushes whose copy had not finished. What lost power keeps is the browser's IndexedDB durability. The
/// web has no thread of the store: SQLite checkpoints in the commit (in memory), and failed writes are
/// retried by the next flush.
class PreferenceStore {
  public:
    /// Defers every flush asked for while it lives to its end, so that the writes of one outcome (a win's
    /// level and pay) commit together or not at all. Batches nest; the outermost one commits once, and only
    /// when a flush was asked for inside it. The store must outlive the batch.
    class Batch {
      public:
        explicit Batch(PreferenceStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        PreferenceStore& store_;
    };

    /// A store that lives in memory only; `flush()` succeeds and persists nothing. For tests and tools.
    PreferenceStore();
    /// Opens or creates the database at `path` (e.g. the data folder's prefs.db) and loads every value.
    explicit PreferenceStore(std::string path);
    /// Flushes pending writes (waiting a little for a lock, since nothing is drawn any more), then closes.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The stored integer, or `defaultValue` when the key is absent. A float with a whole value in int range
    /// and a string that spells one ("25", "25.0") read as that number; any other value of another type
    /// reads as `defaultValue`, with one warning per key.
    int getInt(std::string_view key, int defaultValue = 0) const;
    /// The stored float, or `defaultValue` when the key is absent. An integer, and a string that spells a
    /// finite number, read as that number; any other value reads as `defaultValue`, with one warning per key.
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    /// The stored string, or `defaultValue` when the key is absent or holds a number (one warning per key).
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

    /// Commits every pending write in one transaction and returns true when it is stored (see the class
    /// comment for what survives what). Inside a `Batch` it only marks the batch to commit and returns true.
    /// On failure the writes stay pending and are retried (class comment) and it returns false; so it does
    /// while earlier writes are still waiting for a retry, since writes are stored in order. A store whose
    /// file could not be opened (logged then) drops the writes and returns false; the in-memory store
    /// returns true.
    bool flush();
    /// Called after every flush that committed writes to the file (not for the in-memory store), on the
    /// main thread; writes that a retry stored on the store's thread call it at the next flush. The web
    /// application copies the file to lasting storage from it.
    void setCommitHook(std::function<void()> hook) { commitHook_ = std::move(hook); }
    /// SQLite's journal mode for the open file ("wal", "delete", ...); empty when no file is open.
    std::string journalMode() const;
    /// True when writes are waiting for a flush or for a retry.
    bool hasPendingWrites() const;
    /// Commits that failed since the store opened, every retry counted.
    unsigned failedCommits() const;
    /// True when the store is backed by a file (false for the in-memory store and after a failed open).
    bool isPersistent() const { return db_ != nullptr; }
    /// The database path given at construction; empty for the in-memory store.
    const std::string& path() const { return path_; }

    /// Pending writes: the key's new value, or an empty optional for a deletion.
    using Writes = std::map<std::string, std::optional<PreferenceValue>, std::less<>>;

  private:
    enum class OpenResult { Ok, NotOurs, Unavailable };
    class Writer;

    void open();
    OpenResult tryOpen(std::string& reason);
    int loadValues();
    void close();
    bool moveAside(const std::string& reason);
    void put(std::string_view key, PreferenceValue value);
    bool commitPending();
    void storeLastWrites();
    void runCommitHookAfterRetries();
    void warnOnce(std::string_view key, const PreferenceValue& value, std::string_view wanted) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::map<std::string, PreferenceValue, std::less<>> values_;
    /// Keys written since the last flush.
    Writes pending_;
    std::function<void()> commitHook_;
    /// Open `Batch` scopes, and whether a flush was asked for inside them.
    int batchDepth_ = 0;
    bool flushInBatch_ = false;
    /// Keys whose value of another type was reported, so each is reported once.
    mutable std::set<std::string, std::less<>> warnedKeys_;
    /// Without a writer thread (the web): the current run of failed commits, and whether one was logged.
    unsigned failedCommits_ = 0;
    bool failing_ = false, failureLogged_ = false;
    /// Checkpoints and retries off the main thread (native builds; null on the web and in memory).
    std::unique_ptr<Writer> writer_;
};

}  // namespace engine
