// SQLite's own verdict on a database file, for the tests that kill a writer and look at what it left.
// Header only: only the tests that link SQLite include it.
#pragma once

#include <sqlite3.h>

#include <string>

namespace support {

/// "ok", or what `PRAGMA integrity_check` (or opening the file) reports. Opened read-write like the game:
/// after a kill the write-ahead log may need replaying, which a read-only connection cannot do.
inline std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        result = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                                  : sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

}  // namespace support
