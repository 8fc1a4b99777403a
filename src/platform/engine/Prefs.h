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
    // message only when the folder cannot be made.
    bool open(const std::string& dir, std::string* error);
    bool isOpen() const;
    // True while the file could not be opened and later writes try it again.
    bool waitingForFile() const { return retryOpen_; }
    const std::string& filePath() const { return path_; }
    // The folder the store lives in; empty for a memory-only store.
    const std::string& dataDir() const { return dir_; }
    // $XDG_DATA_HOME/<folder>, else ~/.local/share/<folder>: the usual place for a game's data.
    static std::string defaultDataDir(std::string_view folder);

    int getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    const std::string& getString(std::string_view key) const;
    bool hasKey(std::string_view key) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // Values written since the store was made, one a set call: what a screen costs the disk.
    uint64_t writeCount() const { return writes_; }

    // Writes that failed earlier; each later write retries them first.
    size_t unsavedCount() const { return unsaved_.size(); }
    bool retryUnsaved();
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
    bool writeBatch(const std::vector<std::string>& keys);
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
    bool retryOpen_ = false;
    bool seeded_ = false;  // memory started from the file's rows while it could not be written
    std::string path_;
    std::string dir_;
    struct Db;
    std::unique_ptr<Db> db_;
};

}  // namespace engine
