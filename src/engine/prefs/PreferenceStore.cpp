#include "engine/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#if !defined(__EMSCRIPTEN__)
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "engine/core/Log.h"

namespace engine {
namespace {

// SQLite syncs the folder for its journal files but not when it creates the database file itself; without
// this, a power cut just after the first launch could lose the new file and every write made into it.
void syncFolderOf(const std::string& file) {
#if defined(__unix__) || defined(__APPLE__)
    std::string folder = std::filesystem::path(file).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    (void)file;
#endif
}

// Stamped into the file header ("SLSP") so that a valid SQLite file of some other program is recognised
// as not ours instead of being read or written.
constexpr int kApplicationId = 0x534C5350;

// Opening happens before the first frame, so it may wait a little for another program's short lock.
// Commits on the main thread never wait: a lock sends the writes to the retry instead.
constexpr int kOpenBusyTimeoutMs = 200;
// At close nothing is drawn any more; one last try may wait a little longer.
constexpr int kCloseBusyTimeoutMs = 500;

// A log that grew past this (one large write, or a reader of another program holding it) is cut back to it
// when it restarts, so it does not keep that space. 256 KiB is sixty-four pages: far above one flush.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit=262144";

bool meansNotOurs(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool meansFull(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

// Runs `sql` and returns the first column of its first row as text (empty when no row).
int queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    out.clear();
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (text) out = reinterpret_cast<const char*>(text);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", std::gmtime(&now));
    return buffer;
}

int prepareStatements(sqlite3* db, sqlite3_stmt*& upsert, sqlite3_stmt*& remove) {
    int rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                                SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                &remove, nullptr);
    return rc;
}

// Commits `writes` in one transaction; on failure rolls back and says where in `error`.
int commitWrites(sqlite3* db, sqlite3_stmt* upsert, sqlite3_stmt* remove,
                 const PreferenceStore::Writes& writes, std::string& error) {
    auto fail = [&](int rc, const std::string& what) {
        error = what + ": " + sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    };
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "begin");
    for (const auto& [key, value] : writes) {
        sqlite3_stmt* stmt = value ? upsert : remove;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            if (const int* i = std::get_if<int>(&*value))
                sqlite3_bind_int(stmt, 2, *i);
            else if (const float* f = std::get_if<float>(&*value))
                sqlite3_bind_double(stmt, 2, *f);
            else {
                const std::string& s = std::get<std::string>(*value);
                sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) return fail(rc, "write of \"" + key + "\"");
    }
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "commit");
    return SQLITE_OK;
}

void mergeInto(PreferenceStore::Writes& older, PreferenceStore::Writes& newer) {
    for (auto& [key, value] : newer) older.insert_or_assign(key, std::move(value));
    newer.clear();
}

// A number spelt as text: sign, digits, fraction and exponent only (no spaces, hex, infinity or NaN).
std::optional<double> numberIn(const std::string& text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> wholeNumber(double v) {
    if (!std::isfinite(v) || v != std::trunc(v) || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::string writesCount(size_t n) { return std::to_string(n) + (n == 1 ? " write" : " writes"); }

std::string describe(const PreferenceValue& value) {
    if (const int* i = std::get_if<int>(&value)) return "the integer " + std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(*f));
        return std::string("the number ") + buffer;
    }
    // Quoted and cut short: a stored value may be anything, even a megabyte of binary.
    constexpr size_t kShown = 40;
    const std::string& s = std::get<std::string>(value);
    std::string shown;
    for (char c : s.substr(0, kShown)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    return "the text \"" + shown + (s.size() > kShown ? "...\"" : "\"");
}

}  // namespace

#if !defined(__EMSCRIPTEN__)

// The store's thread, with a connection of its own: it checkpoints the log after commits, which is where
// SQLite waits for the disk, and stores the writes that the main thread could not, retrying until they are
// stored. While it holds writes, the main thread hands it every later flush instead of committing, so
// writes reach the file in the order they were made.
class PreferenceStore::Writer {
  public:
    explicit Writer(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}

    ~Writer() {
        std::string ignored;
        stop(ignored);
        sqlite3_finalize(upsert_);
        sqlite3_finalize(remove_);
        sqlite3_close(db_);
    }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    /// While earlier writes wait for a retry, appends `pending` behind them (emptying it) and returns true.
    bool queueBehindWaiting(Writes& pending) {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return false;
        mergeInto(queue_, pending);
        return true;
    }

    /// Takes writes whose commit failed on the main thread and retries them at once.
    void retry(Writes& failed, const std::string& error) {
        {
            std::lock_guard lock(mutex_);
            mergeInto(queue_, failed);
            retryNow_ = true;
            lastError_ = error;
        }
        wake_.notify_one();
    }

    void checkpointSoon() {
        {
            std::lock_guard lock(mutex_);
            checkpointDue_ = true;
        }
        wake_.notify_one();
    }

    bool hasQueue() const {
        std::lock_guard lock(mutex_);
        return !queue_.empty();
    }

    unsigned failedCommits() const { return failed_.load(); }

    /// True once after a retry stored writes.
    bool takeStored() { return stored_.exchange(false); }

    /// Stops the thread and hands back what it could not store.
    Writes stop(std::string& error) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(mutex_);
        error = lastError_;
        return std::move(queue_);
    }

  private:
    // Retries start at once, then wait 0.2 s, 0.4 s, ... up to 2 s: a lock of a moment is ridden out
    // quickly, and an hour of full disk costs a try every two seconds.
    static constexpr std::chrono::milliseconds kFirstRetryDelay{100}, kLongestRetryDelay{2000};
    // Off the main thread a retry may wait for another program's lock.
    static constexpr int kBusyTimeoutMs = 100;

    bool connect(std::string& error) {
        if (db_) return true;
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, kBusyTimeoutMs);
            rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr,
                              nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kJournalSizeLimit, nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) rc = prepareStatements(db_, upsert_, remove_);
        if (rc == SQLITE_OK) return true;
        error =
            std::string("opening a second connection: ") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_finalize(upsert_);
        sqlite3_finalize(remove_);
        upsert_ = remove_ = nullptr;
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }

    // Copies the log into the database and syncs both; TRUNCATE also gives the log's space back.
    void checkpoint(int mode) {
        std::string ignored;
        if (connect(ignored)) sqlite3_wal_checkpoint_v2(db_, nullptr, mode, nullptr, nullptr);
    }

    // Stores a copy of the queue; on a full disk makes room by truncating the log and tries once more.
    int store(const Writes& writes, std::string& error) {
        if (!connect(error)) return SQLITE_CANTOPEN;
        int rc = commitWrites(db_, upsert_, remove_, writes, error);
        if (meansFull(rc)) {
            checkpoint(SQLITE_CHECKPOINT_TRUNCATE);
            rc = commitWrites(db_, upsert_, remove_, writes, error);
        }
        return rc;
    }

    void run() {
        std::chrono::milliseconds delay = kFirstRetryDelay;
        std::unique_lock lock(mutex_);
        for (;;) {
            if (queue_.empty())
                wake_.wait(lock, [&] { return stop_ || checkpointDue_ || !queue_.empty(); });
            else if (!retryNow_)
                wake_.wait_for(lock, delay, [&] { return stop_ || retryNow_; });
            if (stop_) return;
            if (!queue_.empty()) {
                retryNow_ = false;
                Writes attempt = queue_;
                lock.unlock();
                std::string error;
                int rc = store(attempt, error);
                lock.lock();
                if (rc == SQLITE_OK) {
                    for (const auto& [key, value] : attempt) {
                        auto it = queue_.find(key);
                        if (it != queue_.end() && it->second == value) queue_.erase(it);
                    }
                    stored_ = true;
                    checkpointDue_ = true;
                    delay = kFirstRetryDelay;
                    retryNow_ = !queue_.empty();  // flushes that queued up meanwhile go at once
                    if (queue_.empty() && failureLogged_ && !recoveryLogged_) {
                        recoveryLogged_ = true;
                        Log::info("prefs: " + path_ + " takes writes again; the pending ones are stored");
                    }
                } else {
                    ++failed_;
                    lastError_ = error;
                    delay = std::min(delay * 2, kLongestRetryDelay);
                    if (!failureLogged_) {
                        failureLogged_ = true;
                        Log::error("prefs: cannot store to " + path_ + " (" + error + "); keeping " +
                                   writesCount(queue_.size()) +
                                   " to retry until stored; further failures are not logged");
                    }
                }
                continue;
            }
            if (checkpointDue_) {
                checkpointDue_ = false;
                lock.unlock();
                checkpoint(SQLITE_CHECKPOINT_PASSIVE);
                lock.lock();
            }
        }
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Writes queue_;
    std::string lastError_;
    bool stop_ = false, checkpointDue_ = false, retryNow_ = false;
    bool failureLogged_ = false, recoveryLogged_ = false;
    std::atomic<unsigned> failed_{0};
    std::atomic<bool> stored_{false};
    // Last: it starts running in the constructor, after everything above exists.
    std::thread thread_;
};

#else

// The web has no threads: failed writes stay in `pending_` and the next flush retries them.
class PreferenceStore::Writer {};

#endif

PreferenceStore::Batch::Batch(PreferenceStore& store) : store_(store) { ++store_.batchDepth_; }

PreferenceStore::Batch::~Batch() {
    if (--store_.batchDepth_ > 0 || !store_.flushInBatch_) return;
    store_.flushInBatch_ = false;
    store_.flush();
}

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) { open(); }

PreferenceStore::~PreferenceStore() {
    storeLastWrites();
    close();
}

void PreferenceStore::open() {
    std::string reason;
    OpenResult result = tryOpen(reason);
    if (result == OpenResult::NotOurs && std::filesystem::exists(path_)) {
        close();
        values_.clear();
        if (!moveAside(reason)) return;  // logged; the file is kept and never overwritten
        result = tryOpen(reason);
    }
    if (result != OpenResult::Ok) {
        close();
        values_.clear();
        Log::error("prefs: cannot use " + path_ + " (" + reason + "); progress is not saved this run");
        return;
    }
#if !defined(__EMSCRIPTEN__)
    writer_ = std::make_unique<Writer>(path_);
#endif
}

PreferenceStore::OpenResult PreferenceStore::tryOpen(std::string& reason) {
    auto fail = [&](int rc) {
        reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return meansNotOurs(rc) ? OpenResult::NotOurs : OpenResult::Unavailable;
    };
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);

    std::string text;
    if ((rc = queryText(db_, "PRAGMA quick_check", text)) != SQLITE_OK) return fail(rc);
    if (text != "ok") {
        reason = "integrity check: " + text;
        return OpenResult::NotOurs;
    }
    std::string applicationId, tableCount;
    if ((rc = queryText(db_, "PRAGMA application_id", applicationId)) != SQLITE_OK) return fail(rc);
    if ((rc = queryText(db_, "SELECT count(*) FROM sqlite_schema", tableCount)) != SQLITE_OK) return fail(rc);

    if (tableCount == "0" && applicationId == "0") {
        // A new file: the schema and the stamp land in one transaction, so a kill in between leaves a
        // file that still reads as new rather than as someone else's.
        std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
            "PRAGMA application_id = " +
            std::to_string(kApplicationId) +
            ";"
            "COMMIT;";
        if ((rc = sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc);
        }
        syncFolderOf(path_);
    } else if (applicationId != std::to_string(kApplicationId)) {
        reason = "another program's database";
        return OpenResult::NotOurs;
    }
    if ((rc = prepareStatements(db_, upsert_, remove_)) != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_ERROR) {
            reason = std::string("unexpected schema: ") + sqlite3_errmsg(db_);
            return OpenResult::NotOurs;
        }
        return fail(rc);
    }
    // Write-ahead log: a commit appends to the log. The mode is stored in the file header, so it is set only
    // once the file is known to be ours.
    if ((rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);
    if ((rc = sqlite3_exec(db_, kJournalSizeLimit, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
#if !defined(__EMSCRIPTEN__)
    // The main thread never syncs: at NORMAL, SQLite syncs the log in every checkpoint and also when a commit
    // starts the log over after one, which is nearly every commit here. Both happen on the store's thread
    // instead, whose connection checkpoints at NORMAL: the log is synced before any of it is copied into the
    // database file, and the database file is written by checkpoints only, so a power cut loses the commits
    // since the last checkpoint and never leaves a mix (the class comment).
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=OFF; PRAGMA wal_autocheckpoint=0", nullptr, nullptr,
                           nullptr)) != SQLITE_OK)
        return fail(rc);
#else
    // The web's syncs reach only memory (the commit hook makes a commit last): checkpoints run in the commit.
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);
#endif
    if ((rc = loadValues()) != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(db_, 0);
    return OpenResult::Ok;
}

int PreferenceStore::loadValues() {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
                if (v < INT_MIN || v > INT_MAX) {
                    Log::warning("prefs: " + path_ + ": value of \"" + key +
                                 "\" is out of integer range; ignored");
                    break;
                }
                values_[key] = static_cast<int>(v);
                break;
            }
            case SQLITE_FLOAT:
                values_[key] = static_cast<float>(sqlite3_column_double(stmt, 1));
                break;
            case SQLITE_TEXT: {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                values_[key] = std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
                break;
            }
            default:
                Log::warning("prefs: " + path_ + ": value of \"" + key +
                             "\" is not an int, float or string; ignored");
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void PreferenceStore::close() {
    writer_.reset();
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    upsert_ = remove_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

bool PreferenceStore::moveAside(const std::string& reason) {
    std::string base = path_ + ".corrupt-" + utcStamp();
    std::string target = base;
    for (int n = 2; std::filesystem::exists(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code error;
    std::filesystem::rename(path_, target, error);
    if (error) {
        Log::error("prefs: " + path_ + " is not a usable preference database (" + reason +
                   ") and could not be moved aside (" + error.message() +
                   "); progress is not saved this run");
        return false;
    }
    // A leftover log or journal belongs to the old file; left in place it would be replayed into the new one.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path_ + suffix))
            std::filesystem::rename(path_ + suffix, target + suffix, ignored);
    }
    std::error_code ignored;
    std::filesystem::remove(path_ + "-shm", ignored);
    Log::warning("prefs: " + path_ + " is not a usable preference database (" + reason + "); moved it to " +
                 target + " and starting on defaults");
    return true;
}

void PreferenceStore::warnOnce(std::string_view key, const PreferenceValue& value,
                               std::string_view wanted) const {
    if (!warnedKeys_.emplace(key).second) return;
    Log::warning("prefs: " + (path_.empty() ? std::string("memory") : path_) + ": value of \"" +
                 std::string(key) + "\" is " + describe(value) + ", not " + std::string(wanted) +
                 "; reading the default");
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    std::optional<int> read;
    if (const int* i = std::get_if<int>(&it->second)) {
        read = *i;
    } else if (const float* f = std::get_if<float>(&it->second)) {
        read = wholeNumber(*f);
    } else {
        const std::string& s = std::get<std::string>(it->second);
        int v = 0;
        auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (error == std::errc() && end == s.data() + s.size())
            read = v;
        else if (std::optional<double> d = numberIn(s))
            read = wholeNumber(*d);
    }
    if (read) return *read;
    warnOnce(key, it->second, "a whole number in int range");
    return defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const float* f = std::get_if<float>(&it->second)) return *f;
    if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    if (std::optional<double> d = numberIn(std::get<std::string>(it->second))) return static_cast<float>(*d);
    warnOnce(key, it->second, "a number");
    return defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    warnOnce(key, it->second, "a text");
    return std::string(defaultValue);
}

void PreferenceStore::setInt(std::string_view key, int value) { put(key, value); }

void PreferenceStore::setFloat(std::string_view key, float value) {
    // SQLite turns NaN into NULL, which would fail the whole flush that carries it.
    if (std::isnan(value)) {
        Log::warning("prefs: NaN refused for \"" + std::string(key) + "\"; the key keeps its value");
        return;
    }
    put(key, value);
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    put(key, std::string(value));
}

void PreferenceStore::put(std::string_view key, PreferenceValue value) {
    auto it = values_.find(key);
    if (it == values_.end())
        it = values_.emplace(std::string(key), value).first;
    else
        it->second = value;
    warnedKeys_.erase(std::string(key));
    pending_.insert_or_assign(std::string(key), std::move(value));
}

bool PreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

std::vector<PreferenceEntry> PreferenceStore::entries() const {
    std::vector<PreferenceEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back({key, value});
    return out;
}

bool PreferenceStore::hasPendingWrites() const {
#if !defined(__EMSCRIPTEN__)
    if (writer_ && writer_->hasQueue()) return true;
#endif
    return !pending_.empty();
}

unsigned PreferenceStore::failedCommits() const {
#if !defined(__EMSCRIPTEN__)
    if (writer_) return failedCommits_ + writer_->failedCommits();
#endif
    return failedCommits_;
}

void PreferenceStore::runCommitHookAfterRetries() {
#if !defined(__EMSCRIPTEN__)
    if (writer_ && writer_->takeStored() && commitHook_) commitHook_();
#endif
}

bool PreferenceStore::flush() {
    if (batchDepth_ > 0) {
        flushInBatch_ = true;
        return true;
    }
    if (!db_) {
        // Nothing to write to: the in-memory store by design, or a file that failed to open (logged then).
        if (pending_.empty()) return true;
        pending_.clear();
        return path_.empty();
    }
    runCommitHookAfterRetries();
#if !defined(__EMSCRIPTEN__)
    if (writer_->queueBehindWaiting(pending_)) return false;
#endif
    if (pending_.empty()) return true;
    return commitPending();
}

bool PreferenceStore::commitPending() {
    std::string error;
    if (commitWrites(db_, upsert_, remove_, pending_, error) == SQLITE_OK) {
        pending_.clear();
        if (failing_ && failureLogged_)
            Log::info("prefs: " + path_ + " takes writes again; the pending ones are stored");
        failing_ = false;
#if !defined(__EMSCRIPTEN__)
        writer_->checkpointSoon();
#endif
        if (commitHook_) commitHook_();
        return true;
    }
    ++failedCommits_;
#if !defined(__EMSCRIPTEN__)
    // The store's thread retries at once and logs if that fails too: a lock of a moment goes unmentioned.
    writer_->retry(pending_, error);
#else
    if (!failureLogged_)
        Log::error("prefs: cannot store to " + path_ + " (" + error + "); keeping " +
                   writesCount(pending_.size()) +
                   " for every later flush to retry until stored; further failures are not logged");
    failureLogged_ = true;
    failing_ = true;
#endif
    return false;
}

void PreferenceStore::storeLastWrites() {
    if (!db_) return;
    Writes writes;
    std::string error;
#if !defined(__EMSCRIPTEN__)
    writes = writer_->stop(error);
#endif
    // Closing checkpoints on this connection: at NORMAL that checkpoint syncs like the thread's own.
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    mergeInto(writes, pending_);
    if (writes.empty()) return;
    sqlite3_busy_timeout(db_, kCloseBusyTimeoutMs);
    int rc = commitWrites(db_, upsert_, remove_, writes, error);
    if (meansFull(rc)) {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        rc = commitWrites(db_, upsert_, remove_, writes, error);
    }
    if (rc != SQLITE_OK)
        Log::error("prefs: lost " + writesCount(writes.size()) + " that could not be stored to " + path_ +
                   " (" + error + ")");
    else if (commitHook_)
        commitHook_();
}

std::string PreferenceStore::journalMode() const {
    std::string mode;
    if (db_) queryText(db_, "PRAGMA journal_mode", mode);
    return mode;
}

}  // namespace engine
