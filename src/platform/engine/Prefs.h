#pragma once
// The preference store: ints, floats and strings under string keys, kept in
// memory for cheap reads and committed to SQLite (WAL) on every write.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

struct PrefsRows;

class Prefs {
public:
    Prefs();  // in memory only until open() succeeds
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // The store the game reads and writes.
    static Prefs& active();
    static void setActive(Prefs* prefs);  // nullptr: back to a process-wide memory store

    // Opens (creating) DIR/prefs.db. Only a file SQLite calls damaged (or one that fails
    // its quick check) is moved aside and replaced. Any other failure (I/O, a full disk, a
    // busy file, a folder that may not be written) leaves the file untouched: the store runs
    // from memory, says so once and tries the file again on later writes. False with a
    // message only when the folder cannot be made or another store holds it.
    // One store per folder: the folder is held until close(), so a second game on the same
    // data cannot overwrite what the first one saves.
    bool open(const std::string& dir, std::string* error);
    bool isOpen() const;
    // open() failed because another process holds the folder.
    bool heldElsewhere() const { return heldElsewhere_; }
    // True while the file could not be opened and later writes try it again.
    bool waitingForFile() const { return retryOpen_; }
    const std::string& filePath() const { return path_; }
    // The folder the store lives in; empty for a memory-only store.
    const std::string& dataDir() const { return dir_; }
    // $XDG_DATA_HOME/<folder>, else ~/.local/share/<folder>: the usual place for a game's data.
    // Relative values are ignored, as the XDG rules say; without $HOME the account's home
    // is used. Empty when there is no absolute place at all.
    static std::string defaultDataDir(std::string_view folder);

    int getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    const std::string& getString(std::string_view key) const;
    bool hasKey(std::string_view key) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    // True when the key holds a value other than zero, of whatever kind: a flag written as
    // 1, 2, 1.0 or "1" is set; absent, 0, 0.0, "" and "0" are not.
    bool isNonZero(std::string_view key) const;
    bool hasKeyStartingWith(std::string_view prefix) const;

    // Read-modify-write of a stored integer: the value is read from the file inside the
    // same commit that writes the sum, so nothing another writer stored is lost. The sum is
    // held inside int's range. Returns the new value.
    int addInt(std::string_view key, long long delta);
    // The integer the file holds now (memory follows it); inside a transaction, read under
    // its lock, so a check on it holds until the commit.
    int storedInt(std::string_view key);

    // Values written since the store was made, one a set call: what a screen costs the disk.
    uint64_t writeCount() const { return writes_; }

    // Writes that failed earlier; each later write retries them first.
    size_t unsavedCount() const { return unsaved_.size(); }
    // The device refused to keep the file past this run (a browser whose storage would not
    // take it): writes still reach the file, which goes with the page. Told by the platform;
    // cleared when the device takes the file again.
    void setKeptByDevice(bool kept, std::string_view why = {});
    bool keptByDevice() const { return !notKept_; }
    // quiet: a failure is not logged again (a retry on a timer).
    bool retryUnsaved(bool quiet = false);
    // Tries once more to save what is waiting, then lets the file and the folder go.
    void close();

    // Writes that belong together: they change memory at once but reach the file in one
    // commit, all or none. An uncommitted transaction (or one whose commit fails) puts
    // memory back as it was. One opened inside another joins the outer one (and says so:
    // that is a mistake in the caller); if the inner one is dropped uncommitted, the
    // outer one cannot commit.
    class Transaction {
    public:
        explicit Transaction(Prefs& prefs);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // True when the writes are in the file (or the store runs from memory).
        bool commit();

    private:
        Prefs& prefs_;
        bool outer_ = true;
        bool finished_ = false;
        bool committed_ = false;
    };

private:
    friend struct PrefsRows;
    enum class Kind : int { Int = 0, Float = 1, String = 2 };
    struct Entry {
        Kind kind = Kind::Int;
        int i = 0;
        float f = 0;
        std::string s;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;
    enum class Attach { Opened, Replaced, Failed };
    Entry& put(std::string_view key);
    void commit(std::string_view key);
    bool writeRow(const std::string& key, const Entry& e);
    bool writeBatch(const std::vector<std::string>& keys, bool inOpenTransaction = false);
    bool lockFolder(std::string* error);
    void unlockFolder();
    std::string asideName() const;
    // The file's row for the key: nullopt when the file cannot be asked or holds none.
    std::optional<Entry> fileRow(std::string_view key);
    bool openFile(std::string* reason, int* code, Map* rows);
    Attach attach(Map* rows, std::string* error);
    bool reattach();
    // The file's rows read without writing anything; false when that too fails.
    bool readStored(Map* rows) const;
    bool commitTransaction();
    void rollBack();

    Map values_;
    uint64_t writes_ = 0;
    std::unordered_set<std::string> unsaved_;
    // The open transaction: how deeply nested, whether an inner one was dropped, the keys
    // it wrote and what each held before (nullopt: absent).
    int txDepth_ = 0;
    bool txDoomed_ = false;
    std::vector<std::pair<std::string, std::optional<Entry>>> txUndo_;
    bool txSqlOpen_ = false;
    std::optional<std::pair<uint64_t, uint64_t>> folderLock_;  // the held folder's device and inode
    bool heldElsewhere_ = false;
    bool notKept_ = false;
    bool saidNotKept_ = false;
    bool retryOpen_ = false;
    bool seeded_ = false;  // memory started from the file's rows while it could not be written
    std::string path_;
    std::string dir_;
    struct Db;
    std::unique_ptr<Db> db_;
};

}  // namespace engine
