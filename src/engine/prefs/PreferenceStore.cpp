#include "engine/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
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

// Two copies of the game are the only way to see a lock; waiting a little rides out the other copy's
// commit without stalling a frame noticeably.
constexpr int kBusyTimeoutMs = 200;

bool meansNotOurs(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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

}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) { open(); }

PreferenceStore::~PreferenceStore() {
    flush();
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
    }
}

PreferenceStore::OpenResult PreferenceStore::tryOpen(std::string& reason) {
    auto fail = [&](int rc) {
        reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return meansNotOurs(rc) ? OpenResult::NotOurs : OpenResult::Unavailable;
    };
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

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
    rc = sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                            SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                &remove_, nullptr);
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_ERROR) {
            reason = std::string("unexpected schema: ") + sqlite3_errmsg(db_);
            return OpenResult::NotOurs;
        }
        return fail(rc);
    }
    // WAL with synchronous=FULL syncs the log on every commit: a committed flush survives SIGKILL and
    // power loss, and a commit costs one append instead of rewriting the database pages. The mode is
    // stored in the file header, so it is set only once the file is known to be ours.
    if ((rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);
    if ((rc = loadValues()) != SQLITE_OK) return fail(rc);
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

int PreferenceStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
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

bool PreferenceStore::flush() {
    if (pending_.empty()) return true;
    if (!db_) {
        // Nothing to write to: the in-memory store by design, or a file that failed to open (logged then).
        pending_.clear();
        return path_.empty();
    }
    auto abort = [&](const std::string& what, std::string message) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        Log::error("prefs: flush to " + path_ + " failed at " + what + " (" + message + "); " +
                   std::to_string(pending_.size()) + " writes stay pending");
        return false;
    };
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return abort("begin", sqlite3_errmsg(db_));
    for (const auto& [key, value] : pending_) {
        sqlite3_stmt* stmt = value ? upsert_ : remove_;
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
        int rc = sqlite3_step(stmt);
        std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) return abort("write of \"" + key + "\"", message);
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return abort("commit", sqlite3_errmsg(db_));
    pending_.clear();
    if (commitHook_) commitHook_();
    return true;
}

std::string PreferenceStore::journalMode() const {
    std::string mode;
    if (db_) queryText(db_, "PRAGMA journal_mode", mode);
    return mode;
}

}  // namespace engine
