#pragma once
// The preference store: ints, floats and strings under string keys, kept in
// memory for cheap reads and committed to SQLite (WAL) on every write.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class Prefs {
public:
    Prefs();  // in memory only until open() succeeds
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // The store the game reads and writes.
    static Prefs& active();
    static void setActive(Prefs* prefs);  // nullptr: back to a process-wide memory store

    // Opens (creating) DIR/prefs.db. A damaged file is moved aside and replaced.
    // False with a message when the folder cannot be made or written.
    bool open(const std::string& dir, std::string* error);
    bool isOpen() const;
    const std::string& filePath() const { return path_; }
    // The folder the store lives in; empty for a memory-only store.
    const std::string& dataDir() const { return dir_; }
    static std::string defaultDataDir();  // $XDG_DATA_HOME/sortie, else ~/.local/share/sortie

    int getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    const std::string& getString(std::string_view key) const;
    bool hasKey(std::string_view key) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // Writes that failed earlier; each later write retries them first.
    size_t unsavedCount() const { return unsaved_.size(); }
    bool retryUnsaved();
    void close();

private:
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
    Entry& put(std::string_view key);
    void commit(const std::string& key);
    bool writeRow(const std::string& key, const Entry& e);
    bool openFile(std::string* reason);
    void loadRows();

    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> values_;
    std::unordered_set<std::string> unsaved_;
    std::string path_;
    std::string dir_;
    struct Db;
    std::unique_ptr<Db> db_;
};

}  // namespace engine
