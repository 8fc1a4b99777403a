#include "platform/engine/Prefs.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

struct Prefs::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    ~Db() {
        if (upsert) sqlite3_finalize(upsert);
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
    if (g_active == this) g_active = nullptr;
}

Prefs& Prefs::active() { return g_active ? *g_active : fallbackStore(); }
void Prefs::setActive(Prefs* prefs) { g_active = prefs; }

std::string Prefs::defaultDataDir(std::string_view folder) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/" + std::string(folder);
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/" + std::string(folder);
}

bool Prefs::isOpen() const { return db_ != nullptr; }

void Prefs::close() {
    db_.reset();
    dir_.clear();
    retryOpen_ = false;
}

bool Prefs::open(const std::string& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        if (error) *error = "cannot create the data folder " + dir + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        if (error) *error = "cannot write to the data folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    path_ = dir + "/prefs.db";
    dir_ = dir;
    retryOpen_ = false;
    Map rows;
    Attach a = attach(&rows, error);
    if (a == Attach::Replaced) values_.clear();
    for (auto& [k, v] : rows) values_[k] = std::move(v);
    return a != Attach::Failed || retryOpen_;
}

Prefs::Attach Prefs::attach(Map* rows, std::string* error) {
    std::string reason;
    int code = SQLITE_OK;
    if (openFile(&reason, &code, rows)) return Attach::Opened;
    db_.reset();
    rows->clear();
    if (!damaged(code)) {
        // Not damage: the file may hold a whole career. Leave it be and try again later.
        if (!retryOpen_)
            Log::error("Could not open the preference store " + path_ + " (" + reason +
                       "); the file is left as it is, progress is kept in memory for now and the file is "
                       "tried again on the next save");
        retryOpen_ = true;
        return Attach::Failed;
    }
    std::string aside = path_ + ".damaged-" + stamp();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code rec;
        if (fs::exists(path_ + suffix)) fs::rename(path_ + suffix, aside + suffix, rec);
    }
    Log::error("The preference store " + path_ + " was damaged (" + reason + "); moved aside to " + aside +
               " and started fresh");
    if (openFile(&reason, &code, rows)) return Attach::Replaced;
    db_.reset();
    rows->clear();
    if (error) *error = "cannot open the preference store " + path_ + ": " + reason;
    return Attach::Failed;
}

bool Prefs::reattach() {
    if (!retryOpen_) return db_ != nullptr;
    if (txDepth_ > 0) return false;  // never swap the values under an open transaction
    Map rows;
    Attach a = attach(&rows, nullptr);
    if (a == Attach::Failed) return false;
    retryOpen_ = false;
    if (a == Attach::Opened && !rows.empty()) {
        // The file holds the player's real progress: it wins over what this session kept
        // in memory while the file could not be read.
        if (!unsaved_.empty())
            Log::warning("The preference store " + path_ + " can be read again; " + std::to_string(unsaved_.size()) +
                         " change(s) made while it could not be read give way to the stored progress");
        values_ = std::move(rows);
        unsaved_.clear();
    } else {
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
    sqlite3_stmt* check = nullptr;
    if ((rc = sqlite3_prepare_v2(db_->db, "PRAGMA quick_check", -1, &check, nullptr)) != SQLITE_OK) {
        *reason = sqlite3_errmsg(db_->db);
        *code = rc & 0xff;
        return false;
    }
    rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        verdict = sqlite3_errmsg(db_->db);
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) {
        *reason = "integrity check stopped: " + verdict;
        *code = rc & 0xff;
        return false;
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
    for (const char* suffix : {"-wal", "-shm"}) ::chmod((path_ + suffix).c_str(), 0600);

    sqlite3_stmt* q = nullptr;
    if ((rc = sqlite3_prepare_v2(db_->db, "SELECT key, kind, value FROM prefs", -1, &q, nullptr)) != SQLITE_OK) {
        *reason = sqlite3_errmsg(db_->db);
        *code = rc & 0xff;
        return false;
    }
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        int kind = sqlite3_column_int(q, 1);
        int vtype = sqlite3_column_type(q, 2);
        std::string key = k ? k : "";
        Entry e;
        bool good = true;
        if (kind == int(Kind::Int) && vtype == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(q, 2);
            good = v >= INT32_MIN && v <= INT32_MAX;
            e.kind = Kind::Int;
            e.i = int(v);
        } else if (kind == int(Kind::Float) && (vtype == SQLITE_FLOAT || vtype == SQLITE_INTEGER)) {
            e.kind = Kind::Float;
            e.f = float(sqlite3_column_double(q, 2));
        } else if (kind == int(Kind::String) && vtype == SQLITE_TEXT) {
            e.kind = Kind::String;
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
    std::string readError = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_->db);
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        *reason = "reading the stored values stopped: " + readError;
        *code = rc & 0xff;
        return false;
    }
    return true;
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
    commit(key);
}

void Prefs::setFloat(std::string_view key, float value) {
    if (txDepth_ == 0) reattach();
    Entry& e = put(key);
    e = {Kind::Float, 0, value, {}};
    commit(key);
}

void Prefs::setString(std::string_view key, std::string_view value) {
    if (txDepth_ == 0) reattach();
    Entry& e = put(key);
    e = {Kind::String, 0, 0, std::string(value)};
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

bool Prefs::writeBatch(const std::vector<std::string>& keys) {
    if (keys.empty()) return true;
    // One row is atomic by itself; more take one transaction, so they land together or not at all.
    bool batch = keys.size() > 1;
    if (batch && exec(db_->db, "BEGIN IMMEDIATE") != SQLITE_OK) return false;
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
    return ok;
}

void Prefs::commit(std::string_view key) {
    if (txDepth_ > 0) return;  // the transaction commits it
    if (!db_ && !retryOpen_) return;  // memory-only store
    unsaved_.emplace(key);
    retryUnsaved();
}

bool Prefs::retryUnsaved() {
    if (txDepth_ > 0) return false;
    if (retryOpen_ && !reattach()) return false;
    if (!db_ || unsaved_.empty()) return true;
    std::vector<std::string> keys(unsaved_.begin(), unsaved_.end());
    if (writeBatch(keys)) {
        unsaved_.clear();
        return true;
    }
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
    if (ok && db_) {
        std::vector<std::string> keys(unsaved_.begin(), unsaved_.end());
        for (auto& [k, before] : txUndo_)
            if (!unsaved_.count(k)) keys.push_back(k);
        ok = writeBatch(keys);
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
    }
    ++prefs_.txDepth_;
}

Prefs::Transaction::~Transaction() {
    if (finished_) return;
    if (outer_) {
        --prefs_.txDepth_;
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
