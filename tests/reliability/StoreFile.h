/*
 * Looks at a SQLite store through a private copy: the file and its write-ahead log go into a
 * scratch directory, and SQLite opens only that copy. inspectStore then runs an integrity check,
 * reads the prefs table into a map and, if the check failed but the rows could be read, tries
 * whether REINDEX mends it. The findings come back in a StoreCopy, where an early return leaves
 * the later fields at their defaults.
 */
#pragma once
// The store file read by SQLite directly, on a copy, so the game's next launch still
// meets the file exactly as the kill left it.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

namespace reliability {

struct StoreCopy {
    bool opened = false;
    std::string integrity;                     // "ok" when sound
    std::map<std::string, std::string> rows;  // key -> value as text
    // True only when reading prefs ended in SQLITE_DONE. After an error midway, rows still holds
    // what was read up to then.
    bool readAll = false;
    bool rebuilt = false;  // not sound, but sound after REINDEX (only an index was off)
};

inline StoreCopy inspectStore(const std::string& dbPath, const std::string& scratchDir) {
    namespace fs = std::filesystem;
    StoreCopy out;
    const std::string copy = scratchDir + "/inspect.db";
    std::error_code ec;
    // Leftovers of an earlier call go first: copy_file refuses an existing target, and an old -wal
    // must not sit beside a new copy.
    for (const char* s : {"", "-wal", "-shm"}) fs::remove(copy + s, ec);
    if (!fs::is_regular_file(dbPath)) return out;
    fs::copy_file(dbPath, copy, ec);
    if (ec) return out;
    // Committed changes may still be only in the log, so the copy needs it. The -shm file is left
    // out because SQLite rebuilds it from the log.
    if (fs::exists(dbPath + "-wal")) fs::copy_file(dbPath + "-wal", copy + "-wal", ec);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    out.opened = true;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK) {
        int rc = sqlite3_step(q);
        if (rc == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(q, 0);
            out.integrity = t ? reinterpret_cast<const char*>(t) : "";
            // The check gives a single "ok" row, or one row per problem, joined here by newlines.
            while (sqlite3_step(q) == SQLITE_ROW)
                if (const unsigned char* more = sqlite3_column_text(q, 0))
                    out.integrity += "\n" + std::string(reinterpret_cast<const char*>(more));
        } else {
            out.integrity = sqlite3_errmsg(db);
        }
    } else {
        out.integrity = sqlite3_errmsg(db);
    }
    sqlite3_finalize(q);
    q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM prefs", -1, &q, nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            const unsigned char* k = sqlite3_column_text(q, 0);
            const unsigned char* v = sqlite3_column_text(q, 2);
            out.rows[k ? reinterpret_cast<const char*>(k) : ""] = v ? reinterpret_cast<const char*>(v) : "";
        }
        out.readAll = rc == SQLITE_DONE;
    }
    sqlite3_finalize(q);
    // REINDEX builds the indexes anew from the table rows, so an "ok" afterwards means that only
    // an index was wrong.
    if (out.integrity != "ok" && out.readAll && sqlite3_exec(db, "REINDEX", nullptr, nullptr, nullptr) == SQLITE_OK) {
        q = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(q, 0);
            out.rebuilt = t && std::string(reinterpret_cast<const char*>(t)) == "ok";
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace reliability
