#include "platform/engine/Prefs.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/engine/Log.h"
#ifdef __EMSCRIPTEN__
#include "platform/engine/web/WebPage.h"
#endif

namespace engine {

namespace fs = std::filesystem;

struct Prefs::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
    ~Db() {
        if (upsert) sqlite3_finalize(upsert);
        if (select) sqlite3_finalize(select);
        if (db) sqlite3_close(db);
    }
};

namespace {
Prefs* g_active = nullptr;
const std::string kEmpty;

Prefs& fallbackStore() {
    static Prefs memoryOnly;
    return memoryOnly;
}

// SQLite's primary result code of the statement, with its message when asked for.
int exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc & 0xff;
}

}  // namespace

struct PrefsRows {
    // `sql` selects key, kind and value in that order.
    static int read(sqlite3* db, Prefs::Map* rows, std::string* reason,
                    const char* sql = "SELECT key, kind, value FROM prefs");
};

// Every row of the table into `rows`; SQLite's primary result code, with the reason.
int PrefsRows::read(sqlite3* db, Prefs::Map* rows, std::string* reason, const char* sql) {
    sqlite3_stmt* q = nullptr;
    int rc;
    if ((rc = sqlite3_prepare_v2(db, sql, -1, &q, nullptr)) != SQLITE_OK) {
        *reason = sqlite3_errmsg(db);
        return rc & 0xff;
    }
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        int kind = sqlite3_column_int(q, 1);
        int vtype = sqlite3_column_type(q, 2);
        std::string key = k ? k : "";
        Prefs::Entry e;
        bool good = true;
        if (kind == int(Prefs::Kind::Int) && vtype == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(q, 2);
            good = v >= INT32_MIN && v <= INT32_MAX;
            e.kind = Prefs::Kind::Int;
            e.i = int(v);
        } else if (kind == int(Prefs::Kind::Float) && (vtype == SQLITE_FLOAT || vtype == SQLITE_INTEGER)) {
            e.kind = Prefs::Kind::Float;
            e.f = float(sqlite3_column_double(q, 2));
        } else if (kind == int(Prefs::Kind::String) && vtype == SQLITE_TEXT) {
            e.kind = Prefs::Kind::String;
            e.s = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
        } else {
            good = false;
        }
        // A row no writer of ours could have made is skipped, not trusted.
        if (!good) {
            Log::warning("Preference '" + key + "' holds a value of the wrong kind or range; it reads as absent");
            continue;
        }
        (*rows)[key] = std::move(e);
    }
    std::string readError = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        *reason = "reading the stored values stopped: " + readError;
        return rc & 0xff;
    }
    return SQLITE_OK;
}

namespace {

// PRAGMA integrity_check: SQLITE_ROW with its first line ("ok" when sound), else the error.
int integrity(sqlite3* db, std::string* verdict) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) {
        *verdict = sqlite3_errmsg(db);
        return rc;
    }
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        *verdict = text ? reinterpret_cast<const char*>(text) : "";
        // Later lines name more of the same damage; a sound file has the one line "ok".
        while (sqlite3_step(check) == SQLITE_ROW) {
            const unsigned char* more = sqlite3_column_text(check, 0);
            if (more) *verdict += "\n" + std::string(reinterpret_cast<const char*>(more));
        }
    } else {
        *verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(check);
    return rc;
}

// A file name as an SQLite URI (so it can carry ?mode= and ?immutable=).
std::string uriOf(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", unsigned(static_cast<unsigned char>(c)));
            uri += buf;
        } else {
            uri += c;
        }
    }
    return uri;
}

bool damaged(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

std::string stamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}
}  // namespace

Prefs::Prefs() = default;
Prefs::~Prefs() {
    close();
    if (g_active == this) g_active = nullptr;
}

Prefs& Prefs::active() { return g_active ? *g_active : fallbackStore(); }
void Prefs::setActive(Prefs* prefs) { g_active = prefs; }

std::string Prefs::defaultDataDir(std::string_view folder) {
    // A relative path would put the progress wherever the game happened to be started from.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + std::string(folder);
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    }
    if (home.empty()) return {};
    return home + "/.local/share/" + std::string(folder);
}

bool Prefs::isOpen() const { return db_ != nullptr; }

void Prefs::close() {
    // Whatever a failed write left waiting gets one more try on the way out.
    if (txDepth_ == 0 && (db_ || retryOpen_) && !unsaved_.empty() && !retryUnsaved())
        Log::error(std::to_string(unsaved_.size()) + " preference(s) could not be saved to " + path_ + " before closing");
    db_.reset();
    dir_.clear();
    retryOpen_ = false;
    unlockFolder();
}

namespace {
// The folders this process holds, by device and inode: a second store of the same process
// on one folder (a tool, a test reading back) shares the hold; only other processes are kept out.
struct Held {
    int fd = -1;
    int users = 0;
};
std::map<std::pair<uint64_t, uint64_t>, Held>& heldFolders() {
    static std::map<std::pair<uint64_t, uint64_t>, Held> held;
    return held;
}
}  // namespace

bool Prefs::lockFolder(std::string* error) {
    unlockFolder();
    heldElsewhere_ = false;
    int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        Log::warning("Could not hold the data folder " + dir_ + " (" + std::strerror(errno) + "); another game on it would not be stopped");
        return true;
    }
    const std::pair<uint64_t, uint64_t> id{uint64_t(st.st_dev), uint64_t(st.st_ino)};
    auto& held = heldFolders();
    if (auto it = held.find(id); it != held.end()) {
        ::close(fd);
        ++it->second.users;
        folderLock_ = id;
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            heldElsewhere_ = true;
            if (error) *error = "the data folder " + dir_ + " is in use by another game";
            return false;
        }
        Log::warning("Could not hold the data folder " + dir_ + " (" + std::strerror(e) + "); another game on it would not be stopped");
        return true;
    }
    held[id] = {fd, 1};
    folderLock_ = id;
    return true;
}

void Prefs::unlockFolder() {
    if (!folderLock_) return;
    auto& held = heldFolders();
    if (auto it = held.find(*folderLock_); it != held.end() && --it->second.users == 0) {
        ::close(it->second.fd);  // closing lets the hold go
        held.erase(it);
    }
    folderLock_.reset();
}

bool Prefs::open(const std::string& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        if (error) *error = "cannot create the data folder " + dir + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    close();
    dir_ = dir;
    if (!lockFolder(error)) {
        dir_.clear();
        return false;
    }
    path_ = dir + "/prefs.db";
    retryOpen_ = false;
    Map rows;
    Attach a = attach(&rows, error);
    if (a == Attach::Replaced) values_.clear();
    for (auto& [k, v] : rows) values_[k] = std::move(v);
    if (a == Attach::Replaced) retryUnsaved();  // the values saved from a damaged file
    if (a == Attach::Failed && !retryOpen_) {
        unlockFolder();
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The page has asked the browser for its storage before the game started.
    if (std::string why = WebPage::storageProblem(); !why.empty()) setKeptByDevice(false, why);
#endif
    return true;
}

void Prefs::setKeptByDevice(bool kept, std::string_view why) {
    if (!kept && !notKept_ && !saidNotKept_) {
        saidNotKept_ = true;
        Log::error("The device will not keep the progress (" + std::string(why.empty() ? "no reason given" : why) +
                   "); the game plays on from memory and this session's progress is lost when it closes");
    } else if (kept && notKept_) {
        Log::info("The device keeps the progress again");
    }
    notKept_ = !kept;
}

Prefs::Attach Prefs::attach(Map* rows, std::string* error) {
    std::string reason;
    int code = SQLITE_OK;
    // A folder we may not write (read-only media, a locked-down install) is not damage: the
    // file is only read, never opened for writing, so nothing beside it is created or changed.
    if (::access(dir_.c_str(), W_OK | X_OK) != 0) {
        reason = "cannot write to the data folder " + dir_ + ": " + std::strerror(errno);
        code = SQLITE_CANTOPEN;
    } else if (openFile(&reason, &code, rows)) {
        return Attach::Opened;
    }
    db_.reset();
    rows->clear();
    if (!damaged(code)) {
        // Not damage: the file may hold a whole career. Leave it be and try again later.
        if (!retryOpen_) {
            Log::error("Could not open the preference store " + path_ + " (" + reason +
                       "); the file is left as it is, progress is kept in memory for now and the file is "
                       "tried again on the next save");
            // A full disk or a locked folder may still let the file be read: play on the
            // stored progress rather than a blank career, and save on top of it later.
            if (readStored(rows)) {
                seeded_ = true;
                Log::info("Read the stored progress from " + path_ + "; changes are saved once the file can be written");
            }
        }
        retryOpen_ = true;
        return Attach::Failed;
    }
    const std::string aside = asideName();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code rec;
        if (fs::exists(path_ + suffix)) fs::rename(path_ + suffix, aside + suffix, rec);
    }
    // Damage seldom takes every row: what SQLite can still read of the set-aside copy
    // comes along into the fresh store, so a scribbled page costs only what was on it.
    Map salvaged;
    {
        sqlite3* old = nullptr;
        std::string why;
        // Read in place, leaving no log or index files of its own beside the copy.
        std::error_code rec;
        const bool log = fs::exists(aside + "-wal", rec);
        const std::string name = uriOf(aside) + (log ? "?mode=ro" : "?immutable=1");
        if (sqlite3_open_v2(name.c_str(), &old, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK)
            PrefsRows::read(old, &salvaged, &why, "SELECT * FROM prefs");  // by place: the column names may be hit too
        sqlite3_close(old);
    }
    Log::error("The preference store " + path_ + " was damaged (" + reason + "); moved aside to " + aside +
               " and started fresh" +
               (salvaged.empty() ? std::string() : " with the " + std::to_string(salvaged.size()) + " value(s) still readable"));
    if (openFile(&reason, &code, rows)) {
        for (auto& [k, v] : salvaged) {
            if (rows->count(k)) continue;
            (*rows)[k] = v;
            unsaved_.insert(k);
        }
        return Attach::Replaced;
    }
    db_.reset();
    rows->clear();
    if (error) *error = "cannot open the preference store " + path_ + ": " + reason;
    return Attach::Failed;
}

// A name no earlier set-aside copy has: two damaged stores within one second keep both.
// The folder is held by this store, so no other game takes the name in between.
std::string Prefs::asideName() const {
    const std::string base = path_ + ".damaged-" + stamp();
    for (int n = 1;; ++n) {
        std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = false;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ec;
            if (fs::symlink_status(name + suffix, ec).type() != fs::file_type::not_found) taken = true;
        }
        if (!taken) return name;
    }
}

bool Prefs::reattach() {
    if (!retryOpen_) return db_ != nullptr;
    if (txDepth_ > 0) return false;  // never swap the values under an open transaction
    Map rows;
    Attach a = attach(&rows, nullptr);
    if (a == Attach::Failed) return false;
    retryOpen_ = false;
    const bool seeded = seeded_;
    seeded_ = false;
    if (a == Attach::Opened && !rows.empty() && seeded) {
        // This session started from the file's progress, so what it kept is the newer state.
        Log::info("The preference store " + path_ + " can be written again; the changes kept in memory are saved");
    } else if (a == Attach::Opened && !rows.empty()) {
        // The file holds the player's real progress: it wins over what this session kept
        // in memory while the file could not be read.
        if (!unsaved_.empty())
            Log::warning("The preference store " + path_ + " can be read again; " + std::to_string(unsaved_.size()) +
                         " change(s) made while it could not be read give way to the stored progress");
        values_ = std::move(rows);
        unsaved_.clear();
    } else {
        // A fresh file (maybe with what was saved of a damaged one): this session's values win.
        for (auto& [k, v] : rows)
            if (!values_.count(k)) values_[k] = std::move(v);
        Log::info("The preference store " + path_ + " can be used again; the changes kept in memory are saved");
    }
    return true;
}

bool Prefs::openFile(std::string* reason, int* code, Map* rows) {
    // Create it 0600 before SQLite does, so no other user can read progress.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *reason = "cannot open " + path_ + ": " + std::strerror(errno);
        *code = SQLITE_CANTOPEN;
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);

    db_ = std::make_unique<Db>();
    int rc = sqlite3_open_v2(path_.c_str(), &db_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errstr(rc);
        *code = rc & 0xff;
        return false;
    }
    sqlite3_busy_timeout(db_->db, 2000);
    std::string err;
    // WAL with NORMAL sync: a commit is in the log before the call returns, so
    // a killed process loses nothing; only a power cut can drop the last writes.
    if ((*code = exec(db_->db, "PRAGMA journal_mode=WAL", &err)) != SQLITE_OK ||
        (*code = exec(db_->db, "PRAGMA synchronous=NORMAL", &err)) != SQLITE_OK) {
        *reason = err;
        return false;
    }
    // The full check, not the quick one: the file is small, and a key index that lost a row
    // passes the quick check yet makes later writes add a second row for the same key.
    std::string verdict;
    if ((rc = integrity(db_->db, &verdict)) != SQLITE_ROW) {
        *reason = "integrity check stopped: " + verdict;
        *code = rc & 0xff;
        return false;
    }
    if (verdict != "ok") {
        // Often only the key index is off and every row is there: rebuild it from the table
        // rather than lose a career. Damage to the table itself makes the rebuild fail.
        // In a transaction, so a rebuild that does not make it sound leaves the file as it was.
        const std::string before = verdict;
        if (exec(db_->db, "BEGIN IMMEDIATE") == SQLITE_OK) {
            if (exec(db_->db, "REINDEX") == SQLITE_OK && integrity(db_->db, &verdict) == SQLITE_ROW &&
                verdict == "ok" && exec(db_->db, "COMMIT") == SQLITE_OK) {
                Log::warning("The preference store " + path_ + " had a damaged key index (" + before + "); rebuilt it");
            } else {
                verdict = before;
                if (!sqlite3_get_autocommit(db_->db)) exec(db_->db, "ROLLBACK");
            }
        }
    }
    if (verdict != "ok") {
        *reason = "integrity check failed: " + verdict;
        *code = SQLITE_CORRUPT;
        return false;
    }
    if ((*code = exec(db_->db,
                      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                      &err)) != SQLITE_OK) {
        *reason = err;
        return false;
    }
    if ((rc = sqlite3_prepare_v2(db_->db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1,
                                 &db_->upsert, nullptr)) != SQLITE_OK) {
        *reason = sqlite3_errmsg(db_->db);
        *code = rc & 0xff;
        return false;
    }
    if ((rc = sqlite3_prepare_v2(db_->db, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &db_->select,
                                 nullptr)) != SQLITE_OK) {
        *reason = sqlite3_errmsg(db_->db);
        *code = rc & 0xff;
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) ::chmod((path_ + suffix).c_str(), 0600);

    if ((*code = PrefsRows::read(db_->db, rows, reason)) != SQLITE_OK) return false;
    return true;
}

bool Prefs::readStored(Map* rows) const {
    std::error_code ec;
    // Without its shared-memory index SQLite may not read a write-ahead log; the file alone
    // is only the whole truth when no log is waiting beside it.
    const bool logWaiting = fs::exists(path_ + "-wal", ec) && fs::file_size(path_ + "-wal", ec) > 0;
    const std::string uri = uriOf(path_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1 && logWaiting) return false;
        sqlite3* db = nullptr;
        const std::string name = attempt == 0 ? uri + "?mode=ro" : uri + "?immutable=1";
        int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Map read;
        std::string reason;
        bool good = rc == SQLITE_OK;
        if (good) {
            sqlite3_stmt* check = nullptr;
            good = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                   sqlite3_step(check) == SQLITE_ROW && sqlite3_column_text(check, 0) &&
                   std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
            sqlite3_finalize(check);
        }
        good = good && PrefsRows::read(db, &read, &reason) == SQLITE_OK;
        sqlite3_close(db);
        if (good) {
            *rows = std::move(read);
            return true;
        }
    }
    return false;
}

int Prefs::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Kind::Int ? it->second.i : 0;
}

float Prefs::getFloat(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Kind::Float ? it->second.f : 0.0f;
}

const std::string& Prefs::getString(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Kind::String ? it->second.s : kEmpty;
}

bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool Prefs::isNonZero(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    const Entry& e = it->second;
    switch (e.kind) {
        case Kind::Int: return e.i != 0;
        case Kind::Float: return e.f != 0.0f;
        case Kind::String: {
            if (e.s.empty()) return false;
            char* end = nullptr;
            const double d = std::strtod(e.s.c_str(), &end);
            return !(end && *end == '\0' && end != e.s.c_str() && d == 0.0);
        }
    }
    return false;
}

bool Prefs::hasKeyStartingWith(std::string_view prefix) const {
    for (auto& [k, e] : values_)
        if (std::string_view(k).substr(0, prefix.size()) == prefix) return true;
    return false;
}

std::optional<Prefs::Entry> Prefs::fileRow(std::string_view key) {
    if (!db_ || !db_->select) return std::nullopt;
    sqlite3_stmt* q = db_->select;
    sqlite3_reset(q);
    sqlite3_bind_text(q, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    std::optional<Entry> row;
    if (sqlite3_step(q) == SQLITE_ROW) {
        const int kind = sqlite3_column_int(q, 0);
        const int vtype = sqlite3_column_type(q, 1);
        if (kind == int(Kind::Int) && vtype == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(q, 1);
            if (v >= INT32_MIN && v <= INT32_MAX) row = Entry{Kind::Int, int(v), 0, {}};
        } else if (kind == int(Kind::Float) && (vtype == SQLITE_FLOAT || vtype == SQLITE_INTEGER)) {
            row = Entry{Kind::Float, 0, float(sqlite3_column_double(q, 1)), {}};
        } else if (kind == int(Kind::String) && vtype == SQLITE_TEXT) {
            row = Entry{Kind::String, 0, 0, reinterpret_cast<const char*>(sqlite3_column_text(q, 1))};
        }
    }
    sqlite3_reset(q);
    return row;
}

int Prefs::storedInt(std::string_view key) {
    // A value still waiting to be saved, or written earlier in the open transaction, is newer
    // than the file's.
    bool newer = unsaved_.count(std::string(key)) > 0;
    for (auto& [k, before] : txUndo_)
        if (k == key) newer = true;
    if (db_ && !newer) {
        std::optional<Entry> row = fileRow(key);
        if (row && row->kind == Kind::Int && (!hasKey(key) || getInt(key) != row->i)) {
            Log::warning("Preference '" + std::string(key) + "' was changed outside this game; using the stored " +
                         std::to_string(row->i));
            put(key) = *row;  // memory follows the file; nothing to write
        }
    }
    return getInt(key);
}

int Prefs::addInt(std::string_view key, long long delta) {
    auto sum = [&] {
        // Any delta past twice int's range ends at the same edge; kept small, the sum cannot overflow.
        const long long v = static_cast<long long>(storedInt(key)) + std::clamp<long long>(delta, -(1LL << 33), 1LL << 33);
        const int result = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
        put(key) = {Kind::Int, result, 0, {}};
        ++writes_;
        return result;
    };
    if (txDepth_ > 0) return sum();  // the open transaction commits it
    int result = 0;
    {
        Transaction tx(*this);
        result = sum();
        if (tx.commit()) return result;
    }
    // The file would not take it: the sum stays in memory and goes with a later save.
    put(key) = {Kind::Int, result, 0, {}};
    unsaved_.emplace(key);
    return result;
}

Prefs::Entry& Prefs::put(std::string_view key) {
    auto it = values_.find(key);
    if (txDepth_ > 0) {
        bool seen = false;
        for (auto& [k, before] : txUndo_)
            if (k == key) seen = true;
        if (!seen) txUndo_.emplace_back(std::string(key), it == values_.end() ? std::nullopt : std::optional(it->second));
    }
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{}).first;
    return it->second;
}

void Prefs::setInt(std::string_view key, int value) {
    if (txDepth_ == 0) reattach();
    Entry& e = put(key);
    e = {Kind::Int, value, 0, {}};
    ++writes_;
    commit(key);
}

void Prefs::setFloat(std::string_view key, float value) {
    if (txDepth_ == 0) reattach();
    Entry& e = put(key);
    e = {Kind::Float, 0, value, {}};
    ++writes_;
    commit(key);
}

void Prefs::setString(std::string_view key, std::string_view value) {
    if (txDepth_ == 0) reattach();
    Entry& e = put(key);
    e = {Kind::String, 0, 0, std::string(value)};
    ++writes_;
    commit(key);
}

bool Prefs::writeRow(const std::string& key, const Entry& e) {
    sqlite3_stmt* s = db_->upsert;
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, int(e.kind));
    switch (e.kind) {
        case Kind::Int: sqlite3_bind_int(s, 3, e.i); break;
        case Kind::Float: sqlite3_bind_double(s, 3, e.f); break;
        case Kind::String: sqlite3_bind_text(s, 3, e.s.data(), int(e.s.size()), SQLITE_TRANSIENT); break;
    }
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
}

bool Prefs::writeBatch(const std::vector<std::string>& keys, bool inOpenTransaction) {
    if (inOpenTransaction && keys.empty()) {
        if (exec(db_->db, "COMMIT") == SQLITE_OK) return true;
        if (!sqlite3_get_autocommit(db_->db)) exec(db_->db, "ROLLBACK");
        return false;
    }
    if (keys.empty()) return true;
    // One row is atomic by itself; more take one transaction, so they land together or not at all.
    bool batch = inOpenTransaction || keys.size() > 1;
    if (batch && !inOpenTransaction && exec(db_->db, "BEGIN IMMEDIATE") != SQLITE_OK) return false;
    bool ok = true;
    for (auto& key : keys) {
        auto it = values_.find(key);
        if (it != values_.end() && !writeRow(key, it->second)) {
            ok = false;
            break;
        }
    }
    if (batch && ok) ok = exec(db_->db, "COMMIT") == SQLITE_OK;
    if (batch && !ok && !sqlite3_get_autocommit(db_->db)) exec(db_->db, "ROLLBACK");
#ifdef __EMSCRIPTEN__
    if (ok) WebPage::flushStorage();  // the file lives in memory until the browser's storage has it
#endif
    return ok;
}

void Prefs::commit(std::string_view key) {
    if (txDepth_ > 0) return;  // the transaction commits it
    if (!db_ && !retryOpen_) return;  // memory-only store
    unsaved_.emplace(key);
    retryUnsaved();
}

bool Prefs::retryUnsaved(bool quiet) {
    if (txDepth_ > 0) return false;
    if (retryOpen_ && !reattach()) return false;
    if (!db_ || unsaved_.empty()) return true;
    std::vector<std::string> keys(unsaved_.begin(), unsaved_.end());
    if (writeBatch(keys)) {
        unsaved_.clear();
        return true;
    }
    if (quiet) return false;
    Log::error("Could not save " + std::to_string(unsaved_.size()) + " preference(s) to " + path_ + ": " +
               sqlite3_errmsg(db_->db) + "; kept in memory, will retry on the next write");
    return false;
}

void Prefs::rollBack() {
    for (auto it = txUndo_.rbegin(); it != txUndo_.rend(); ++it) {
        if (it->second)
            values_[it->first] = std::move(*it->second);
        else
            values_.erase(it->first);
    }
    txUndo_.clear();
}

bool Prefs::commitTransaction() {
    bool ok = !txDoomed_;
    const bool sqlOpen = txSqlOpen_;
    txSqlOpen_ = false;
    if (!ok && sqlOpen && db_ && !sqlite3_get_autocommit(db_->db)) exec(db_->db, "ROLLBACK");
    if (ok && db_) {
        std::vector<std::string> keys(unsaved_.begin(), unsaved_.end());
        for (auto& [k, before] : txUndo_)
            if (!unsaved_.count(k)) keys.push_back(k);
        ok = writeBatch(keys, sqlOpen);
        if (ok) {
            unsaved_.clear();
        } else {
            Log::error("Could not save a change of " + std::to_string(txUndo_.size()) + " preference(s) to " + path_ +
                       ": " + sqlite3_errmsg(db_->db) + "; none of it was kept");
        }
    } else if (ok && retryOpen_) {
        // Running from memory: the writes wait for the file together.
        for (auto& [k, before] : txUndo_) unsaved_.insert(k);
    }
    if (!ok) rollBack();
    txUndo_.clear();
    return ok;
}

Prefs::Transaction::Transaction(Prefs& prefs) : prefs_(prefs) {
    if (prefs_.txDepth_ > 0) {
        outer_ = false;
        Log::error("A store transaction was opened inside another; it joins the outer one");
    } else {
        prefs_.reattach();
        prefs_.txDoomed_ = false;
        prefs_.txUndo_.clear();
        // The file's write lock from the start: what is read from it inside (a balance to
        // spend, a count to add to) cannot change before the commit.
        prefs_.txSqlOpen_ = prefs_.db_ && exec(prefs_.db_->db, "BEGIN IMMEDIATE") == SQLITE_OK;
    }
    ++prefs_.txDepth_;
}

Prefs::Transaction::~Transaction() {
    if (finished_) return;
    if (outer_) {
        --prefs_.txDepth_;
        if (prefs_.txSqlOpen_ && prefs_.db_ && !sqlite3_get_autocommit(prefs_.db_->db)) exec(prefs_.db_->db, "ROLLBACK");
        prefs_.txSqlOpen_ = false;
        prefs_.rollBack();
    } else {
        --prefs_.txDepth_;
        prefs_.txDoomed_ = true;
    }
}

bool Prefs::Transaction::commit() {
    if (finished_) return committed_;
    finished_ = true;
    --prefs_.txDepth_;
    if (!outer_) {
        committed_ = !prefs_.txDoomed_;  // the outer one decides
        return committed_;
    }
    committed_ = prefs_.commitTransaction();
    return committed_;
}

}  // namespace engine
