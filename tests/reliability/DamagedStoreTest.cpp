// Damaged and missing preference files: a career store damaged a hundred ways (cut short,
// pages zeroed, bytes scribbled, its log mangled, garbage, a folder in its place), then
// opened as the game opens it. SQLite, reading a copy, is the judge of what is readable:
// a readable file is kept with every value it holds; only a damaged one is set aside,
// byte for byte, and the game starts fresh. Unreadable files, a read-only folder and a
// full disk go through the game itself.
#include <gtest/gtest.h>
#include <pwd.h>

#include <random>

#include "Reliability.h"
#include "StoreFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace fs = std::filesystem;
using reliability::GameProcess;
using reliability::Scratch;

namespace {

std::string num(long v) { return std::to_string(v); }

// A long career: enough keys and text that the file spans a dozen pages.
void writeCareer(engine::Prefs& p) {
    engine::Prefs::Transaction tx(p);
    p.setInt("Total_Daimonds", 12345);
    p.setInt("Player_level", 17);
    p.setInt("First_", 1);
    p.setInt("Fiprivacyst_", 1);
    p.setFloat("_volume", 0.25f);
    p.setString("Player_Name", "Viper");
    for (int i = 0; i < 24; ++i) p.setInt("Assults_missionunlock" + num(i), 1);
    for (int i = 0; i < 300; ++i) p.setInt("career.stat" + num(i), i * 7);
    p.setString("career.notes", std::string(9000, 'n'));
    tx.commit();
}

struct Career {
    Scratch dir;
    std::string db() const { return dir.path + "/prefs.db"; }
    // keepLog: leave the last writes in the WAL, as a killed game does.
    explicit Career(bool keepLog = false) {
        auto* p = new engine::Prefs;
        std::string error;
        EXPECT_TRUE(p->open(dir.path, &error)) << error;
        writeCareer(*p);
        if (keepLog) {
            p->setInt("Total_Daimonds", 54321);  // the newest value lives only in the log
            std::error_code ec;
            fs::copy_file(db(), db() + ".snap", ec);
            fs::copy_file(db() + "-wal", db() + ".snap-wal", ec);
            delete p;  // closing checkpoints; put back the file as a kill would have left it
            fs::rename(db() + ".snap", db(), ec);
            fs::rename(db() + ".snap-wal", db() + "-wal", ec);
            fs::remove(db() + "-shm", ec);
        } else {
            delete p;
        }
    }
};

using Bytes = std::string;
Bytes load(const std::string& path) { return reliability::readFile(path); }
void save(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(b.data(), long(b.size()));
}

struct Damage {
    std::string name;
    bool keepLog = false;
    std::function<void(const std::string& db)> apply;
};

std::vector<Damage> damages(std::mt19937& rng) {
    std::vector<Damage> d;
    for (long cut : {0L, 1L, 16L, 99L, 100L, 512L, 1024L, 4095L, 4096L, 4097L, 8192L, 12288L, 20000L})
        d.push_back({"cut to " + num(cut) + " bytes", false,
                     [cut](const std::string& db) { fs::resize_file(db, std::min<uintmax_t>(cut, fs::file_size(db))); }});
    d.push_back({"last byte cut", false, [](const std::string& db) { fs::resize_file(db, fs::file_size(db) - 1); }});
    d.push_back({"half cut", false, [](const std::string& db) { fs::resize_file(db, fs::file_size(db) / 2); }});
    for (int page = 0; page < 14; ++page)
        d.push_back({"page " + num(page) + " zeroed", false, [page](const std::string& db) {
                         Bytes b = load(db);
                         size_t at = size_t(page) * 4096;
                         if (at < b.size()) std::fill(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + 4096)), '\0');
                         save(db, b);
                     }});
    for (int i = 0; i < 43; ++i) {
        const unsigned s = unsigned(rng());
        const int bytes = 1 + int(s % 64);
        d.push_back({"scribbled " + num(bytes) + " bytes (seed " + num(s) + ")", false, [s, bytes](const std::string& db) {
                         std::mt19937 r(s);
                         Bytes b = load(db);
                         for (int k = 0; k < bytes && !b.empty(); ++k) b[r() % b.size()] = char(r());
                         save(db, b);
                     }});
    }
    d.push_back({"header magic", false, [](const std::string& db) {
                     Bytes b = load(db);
                     b.replace(0, 6, "SQLitX");
                     save(db, b);
                 }});
    d.push_back({"page size field", false, [](const std::string& db) {
                     Bytes b = load(db);
                     b[16] = 0x7f;
                     b[17] = 0x01;
                     save(db, b);
                 }});
    d.push_back({"page count field", false, [](const std::string& db) {
                     Bytes b = load(db);
                     b[28] = char(0xff);
                     save(db, b);
                 }});
    d.push_back({"schema cookie", false, [](const std::string& db) {
                     Bytes b = load(db);
                     b[40] = char(0x55);
                     save(db, b);
                 }});
    d.push_back({"all garbage", false, [&rng](const std::string& db) {
                     Bytes b(20000, 0);
                     for (auto& c : b) c = char(rng());
                     save(db, b);
                 }});
    d.push_back({"a text file", false, [](const std::string& db) { save(db, "progress: lots\n"); }});
    d.push_back({"empty file", false, [](const std::string& db) { save(db, ""); }});
    // The kill left the newest writes in the log; then the log itself is damaged.
    d.push_back({"log intact", true, [](const std::string&) {}});
    for (long cut : {0L, 31L, 32L, 100L, 4000L})
        d.push_back({"log cut to " + num(cut), true, [cut](const std::string& db) {
                         fs::resize_file(db + "-wal", std::min<uintmax_t>(cut, fs::file_size(db + "-wal")));
                     }});
    for (int i = 0; i < 6; ++i) {
        const unsigned s = unsigned(rng());
        d.push_back({"log scribbled (seed " + num(s) + ")", true, [s](const std::string& db) {
                         std::mt19937 r(s);
                         Bytes b = load(db + "-wal");
                         for (int k = 0; k < 16 && !b.empty(); ++k) b[r() % b.size()] = char(r());
                         save(db + "-wal", b);
                     }});
    }
    d.push_back({"log is garbage", true, [&rng](const std::string& db) {
                     Bytes b(8000, 0);
                     for (auto& c : b) c = char(rng());
                     save(db + "-wal", b);
                 }});
    d.push_back({"stale memory index", true, [](const std::string& db) { save(db + "-shm", std::string(32768, 'x')); }});
    d.push_back({"a folder in its place", false, [](const std::string& db) {
                     fs::remove(db);
                     fs::create_directory(db);
                     save(db + "/inside", "x");
                 }});
    return d;
}

std::vector<std::string> setAside(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos &&
            e.path().filename().string().find("-wal") == std::string::npos &&
            e.path().filename().string().find("-shm") == std::string::npos)
            out.push_back(e.path().string());
    return out;
}

TEST(DamagedStore, EveryDamageStartsAndOnlyRealDamageIsSetAside) {
    std::mt19937 rng(reliability::seed());
    engine::Log::setEchoLevel(engine::LogLevel::Error);
    int tried = 0, kept = 0, asideCount = 0, folder = 0, repaired = 0;
    for (auto& d : damages(rng)) {
        SCOPED_TRACE(d.name);
        Career career(d.keepLog);
        d.apply(career.db());
        ++tried;
        const bool isFolder = fs::is_directory(career.db());
        const Bytes damagedBytes = isFolder ? Bytes() : load(career.db());
        Scratch look;
        const auto judge = reliability::inspectStore(career.db(), look.path);
        engine::Prefs p;
        std::string error;
        ASSERT_TRUE(p.open(career.dir.path, &error)) << error;
        auto aside = setAside(career.dir.path);
        if (isFolder) {
            // Not damage SQLite can judge: nothing is moved or deleted, the game plays from memory.
            ++folder;
            EXPECT_TRUE(aside.empty());
            EXPECT_TRUE(fs::exists(career.db() + "/inside"));
            EXPECT_TRUE(p.waitingForFile());
        } else {
            const bool wasAside = aside.size() == 1;
            if (judge.opened && judge.integrity == "ok") {
                EXPECT_TRUE(aside.empty()) << "a sound store was set aside";
            } else if (!judge.rebuilt) {
                EXPECT_EQ(aside.size(), 1u) << "damage (" << judge.integrity.substr(0, 200) << ") was not set aside";
            }
            if (wasAside) {
                ++asideCount;
                EXPECT_TRUE(load(aside[0]) == damagedBytes) << "the set-aside copy is not the damaged file";
            } else {
                ++kept;
                repaired += judge.integrity != "ok";
                EXPECT_FALSE(p.waitingForFile());
            }
            // Never a readable value lost: whatever SQLite reads of the file, the game has.
            for (auto& [key, text] : judge.rows) {
                const bool integral =
                    !text.empty() && text.size() < 11 && text.find_first_not_of("-0123456789") == std::string::npos;
                if (key == "Player_Name" || key == "career.notes") {
                    EXPECT_EQ(p.getString(key), text) << key;
                } else if (key == "_volume") {
                    EXPECT_FLOAT_EQ(p.getFloat(key), std::stof(text)) << key;
                } else if (integral) {
                    EXPECT_EQ(num(p.getInt(key)), text) << key;
                }
            }
        }
        // Whatever happened, the game goes on writing; a store on a real file keeps it.
        p.setInt("after.damage", 1);
        p.close();
        if (!isFolder) {
            engine::Prefs again;
            ASSERT_TRUE(again.open(career.dir.path, &error)) << error;
            EXPECT_EQ(again.getInt("after.damage"), 1);
            EXPECT_EQ(setAside(career.dir.path).size(), aside.size()) << "a second launch set aside more";
        }
    }
    engine::Log::setEchoLevel(engine::LogLevel::Info);
    reliability::report("damaged store", num(tried) + " damaged files",
                        num(kept) + " still readable and kept whole (" + num(repaired) + " of them after rebuilding the key index), " + num(asideCount) +
                            " damaged, set aside byte for byte with every readable value carried over, " + num(folder) + " folder in the way played from memory");
}

// Troubles only the running game meets: files it may not read, a folder it may not write,
// a disk that takes nothing more. Root reads and writes everything, so as root these run
// as the unprivileged user "nobody"; with no such user they are skipped and say so.
class DamagedStoreInTheGame : public ::testing::Test {
protected:
    Scratch data;
    std::string db() const { return data.path + "/prefs.db"; }
    int user = -1;  // -1: as ourselves

    void SetUp() override {
        engine::Log::setEchoLevel(engine::LogLevel::Error);
        {
            engine::Prefs p;
            std::string error;
            ASSERT_TRUE(p.open(data.path, &error)) << error;
            writeCareer(p);
        }
        engine::Log::setEchoLevel(engine::LogLevel::Info);
        if (geteuid() == 0) {
            if (passwd* pw = getpwnam("nobody")) user = int(pw->pw_uid);
        }
    }
    bool needUser() {
        if (geteuid() != 0) return true;
        if (user < 0) {
            reliability::report("damaged store", "a case needing an unprivileged user", "no such user: skipped");
            return false;
        }
        // The folder and the file belong to that user, as a player's own files do.
        for (auto& e : fs::recursive_directory_iterator(data.path)) (void)!chown(e.path().c_str(), uid_t(user), gid_t(user));
        (void)!chown(data.path.c_str(), uid_t(user), gid_t(user));
        return true;
    }
    // Launch to the main menu; the diamonds it shows.
    int launch(GameProcess& game) {
        game.ok(R"({"cmd":"step","seconds":5.1})");
        EXPECT_EQ(game.ok(R"({"cmd":"scene"})").find("name")->asString(), "MainMenu");
        return game.prefInt("Total_Daimonds");
    }
    int storedDiamonds() {
        Scratch look;
        auto s = reliability::inspectStore(db(), look.path);
        EXPECT_EQ(s.integrity, "ok");
        return s.rows.count("Total_Daimonds") ? std::stoi(s.rows["Total_Daimonds"]) : -1;
    }
};

TEST_F(DamagedStoreInTheGame, AFullDiskPlaysFromMemoryAndKeepsTheCareer) {
    {
        GameProcess game({"--data-dir", data.path}, {.fileSizeLimit = 0});
        EXPECT_EQ(launch(game), 12345);
        game.ok(R"({"cmd":"prefs.set","key":"Total_Daimonds","type":"int","value":1})");
        EXPECT_EQ(game.prefInt("Total_Daimonds"), 1);
        game.ok(R"({"cmd":"quit"})");
        EXPECT_EQ(game.wait(), 0);
        EXPECT_FALSE(reliability::sanitizerTrouble(game.stderrText())) << game.stderrText();
    }
    EXPECT_TRUE(setAside(data.path).empty());
    EXPECT_EQ(storedDiamonds(), 12345);
    // A fresh install on a full disk starts too, on the first-run stock.
    Scratch fresh;
    GameProcess game({"--data-dir", fresh.path}, {.fileSizeLimit = 0});
    EXPECT_EQ(launch(game), 500);
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    reliability::report("damaged store", "a full disk (no byte may be written), with a career and fresh",
                        "both start; the career file is untouched");
}

TEST_F(DamagedStoreInTheGame, AnUnreadableFileIsLeftAloneAndTheGamePlaysOn) {
    if (!needUser()) return;
    const Bytes before = load(db());
    fs::permissions(db(), fs::perms::none);
    GameProcess game({"--data-dir", data.path}, {.runAsUser = user});
    EXPECT_EQ(launch(game), 500);  // a first run in memory
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    EXPECT_NE(game.stderrText().find("left as it is"), std::string::npos) << game.stderrText();
    fs::permissions(db(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(load(db()) == before) << "the store file changed";
    EXPECT_TRUE(setAside(data.path).empty());
    EXPECT_EQ(storedDiamonds(), 12345);
    reliability::report("damaged store", "an unreadable store file" + std::string(user >= 0 ? " (as nobody)" : ""),
                        "the game starts from memory, the file is untouched");
}

TEST_F(DamagedStoreInTheGame, AReadOnlyFolderPlaysOnTheStoredCareerAndSavesOnceWritable) {
    if (!needUser()) return;
    const Bytes before = load(db());
    fs::permissions(data.path, fs::perms::owner_read | fs::perms::owner_exec);
    GameProcess game({"--data-dir", data.path}, {.runAsUser = user});
    EXPECT_EQ(launch(game), 12345);  // the stored career, read in place
    game.ok(R"({"cmd":"prefs.set","key":"Total_Daimonds","type":"int","value":777})");
    game.ok(R"({"cmd":"prefs.set","key":"Player_level","type":"int","value":18})");
    EXPECT_EQ(game.prefInt("Total_Daimonds"), 777);
    EXPECT_TRUE(load(db()) == before) << "the store file changed while its folder was read-only";
    // The folder comes back (media remounted, rights mended): the next save brings the
    // session's changes home on top of the career it started from.
    fs::permissions(data.path, fs::perms::owner_all);
    game.ok(R"({"cmd":"prefs.set","key":"Player_Name","type":"string","value":"Viper"})");
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    const std::string err = game.stderrText();
    size_t said = 0;
    for (size_t at = err.find("cannot write to the data folder"); at != std::string::npos;
         at = err.find("cannot write to the data folder", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << err;
    EXPECT_FALSE(reliability::sanitizerTrouble(err)) << err;
    EXPECT_TRUE(setAside(data.path).empty());
    Scratch look;
    auto stored = reliability::inspectStore(db(), look.path);
    EXPECT_EQ(stored.integrity, "ok");
    EXPECT_EQ(stored.rows["Total_Daimonds"], "777");
    EXPECT_EQ(stored.rows["Player_level"], "18");
    EXPECT_EQ(stored.rows["career.stat299"], num(299 * 7));
    reliability::report("damaged store", "a read-only data folder, made writable again during play",
                        "starts on the stored career, the file untouched until it can be written, then saved");
}

TEST_F(DamagedStoreInTheGame, AReadOnlyFolderOnAFreshInstallStillStarts) {
    if (!needUser()) return;
    fs::remove(db());
    fs::permissions(data.path, fs::perms::owner_read | fs::perms::owner_exec);
    GameProcess game({"--data-dir", data.path}, {.runAsUser = user});
    EXPECT_EQ(launch(game), 500);  // the first-run stock, in memory
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    fs::permissions(data.path, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(db()));
    reliability::report("damaged store", "a read-only, empty data folder", "starts on the first-run stock");
}

TEST_F(DamagedStoreInTheGame, GarbageOrAFolderInPlaceStillStarts) {
    {
        save(db(), std::string(5000, '\x5a'));
        GameProcess game({"--data-dir", data.path});
        EXPECT_EQ(launch(game), 500);
        game.ok(R"({"cmd":"quit"})");
        EXPECT_EQ(game.wait(), 0);
        EXPECT_EQ(setAside(data.path).size(), 1u);
    }
    fs::remove(db());
    fs::create_directory(db());
    GameProcess game({"--data-dir", data.path});
    EXPECT_EQ(launch(game), 500);
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    EXPECT_TRUE(fs::is_directory(db()));
    reliability::report("damaged store", "garbage in the store file, then a folder in its place",
                        "both start; the garbage set aside, the folder left alone");
}

}  // namespace
