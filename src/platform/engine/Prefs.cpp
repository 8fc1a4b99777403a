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

bool exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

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

std::string Prefs::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/sortie";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/sortie";
}

bool Prefs::isOpen() const { return db_ != nullptr; }

void Prefs::close() {
    db_.reset();
    dir_.clear();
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
    std::string reason;
    if (!openFile(&reason)) {
        db_.reset();
        // Not writable at all is a set-up problem, not damage: say so and stop.
        if (reason.rfind("cannot", 0) == 0) {
            if (error) *error = reason;
            return false;
        }
        std::string aside = path_ + ".damaged-" + stamp();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code rec;
            if (fs::exists(path_ + suffix)) fs::rename(path_ + suffix, aside + suffix, rec);
        }
        Log::error("The preference store " + path_ + " was damaged (" + reason + "); moved aside to " + aside +
                   " and started fresh");
        values_.clear();
        if (!openFile(&reason)) {
            db_.reset();
            if (error) *error = "cannot open the preference store " + path_ + ": " + reason;
            return false;
        }
    }
    dir_ = dir;
    return true;
}

bool Prefs::openFile(std::string* reason) {
    // Create it 0600 before SQLite does, so no other user can read progress.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *reason = "cannot open " + path_ + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);

    db_ = std::make_unique<Db>();
    int rc = sqlite3_open_v2(path_.c_str(), &db_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errstr(rc);
        return false;
    }
    sqlite3_busy_timeout(db_->db, 2000);
    std::string err;
    // WAL with NORMAL sync: a commit is in the log before the call returns, so
    // a killed process loses nothing; only a power cut can drop the last writes.
    if (!exec(db_->db, "PRAGMA journal_mode=WAL", &err) || !exec(db_->db, "PRAGMA synchronous=NORMAL", &err)) {
        *reason = err;
        return false;
    }
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_->db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
        *reason = sqlite3_errmsg(db_->db);
        return false;
    }
    bool ok = sqlite3_step(check) == SQLITE_ROW &&
              std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
    std::string checkText = ok ? "" : (sqlite3_column_text(check, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : sqlite3_errmsg(db_->db));
    sqlite3_finalize(check);
    if (!ok) {
        *reason = "integrity check failed: " + checkText;
        return false;
    }
    if (!exec(db_->db,
              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
              &err)) {
        *reason = err;
        return false;
    }
    if (sqlite3_prepare_v2(db_->db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1,
                           &db_->upsert, nullptr) != SQLITE_OK) {
        *reason = sqlite3_errmsg(db_->db);
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) ::chmod((path_ + suffix).c_str(), 0600);
    loadRows();
    return true;
}

void Prefs::loadRows() {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_->db, "SELECT key, kind, value FROM prefs", -1, &q, nullptr) != SQLITE_OK) return;
    while (sqlite3_step(q) == SQLITE_ROW) {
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
        values_[key] = std::move(e);
    }
    sqlite3_finalize(q);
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
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{}).first;
    return it->second;
}

void Prefs::setInt(std::string_view key, int value) {
    Entry& e = put(key);
    e = {Kind::Int, value, 0, {}};
    commit(std::string(key));
}

void Prefs::setFloat(std::string_view key, float value) {
    Entry& e = put(key);
    e = {Kind::Float, 0, value, {}};
    commit(std::string(key));
}

void Prefs::setString(std::string_view key, std::string_view value) {
    Entry& e = put(key);
    e = {Kind::String, 0, 0, std::string(value)};
    commit(std::string(key));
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

void Prefs::commit(const std::string& key) {
    if (!db_) return;  // memory-only store
    unsaved_.insert(key);
    retryUnsaved();
}

bool Prefs::retryUnsaved() {
    if (!db_ || unsaved_.empty()) return true;
    bool batch = unsaved_.size() > 1;
    if (batch && !exec(db_->db, "BEGIN IMMEDIATE")) batch = false;
    std::vector<std::string> done;
    bool ok = true;
    for (auto& key : unsaved_) {
        auto it = values_.find(key);
        if (it == values_.end() || writeRow(key, it->second)) {
            done.push_back(key);
        } else {
            ok = false;
            break;
        }
    }
    if (batch) ok = exec(db_->db, ok ? "COMMIT" : "ROLLBACK") && ok;
    if (ok) {
        for (auto& k : done) unsaved_.erase(k);
    } else {
        if (!batch)
            for (auto& k : done) unsaved_.erase(k);
        Log::error("Could not save " + std::to_string(unsaved_.size()) + " preference(s) to " + path_ + ": " +
                   sqlite3_errmsg(db_->db) + "; kept in memory, will retry on the next write");
    }
    return ok;
}

}  // namespace engine
