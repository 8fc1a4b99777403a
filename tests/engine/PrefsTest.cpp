#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

using engine::Prefs;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/sortie-prefs-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
};

bool logSince(size_t from, const std::string& needle) {
    for (auto& l : engine::Log::linesSince(from))
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

TEST(Prefs, AbsentKeysReadAsZeroAndKindsAreSeparate) {
    Prefs p;
    EXPECT_EQ(p.getInt("nope"), 0);
    EXPECT_EQ(p.getFloat("nope"), 0.0f);
    EXPECT_EQ(p.getString("nope"), "");
    p.setFloat("x", 2.5f);
    EXPECT_EQ(p.getInt("x"), 0) << "an int read of a float key is absent, not a conversion";
    EXPECT_EQ(p.getFloat("x"), 2.5f);
}

TEST(Prefs, WritesReachTheFileAtOnceAndOnlyTheOwnerCanReadIt) {
    TempDir dir;
    {
        Prefs p;
        ASSERT_TRUE(p.open(dir.path + "/nested/data", nullptr));
        p.setInt("Total_Daimonds", -40);
        p.setFloat("_volume", 0.25f);
        p.setString("Player_Name", "Añil \"quoted\"");
        p.setInt("Total_Daimonds", 540);
        // No close or flush: a second reader sees the committed values straight away.
        Prefs other;
        ASSERT_TRUE(other.open(dir.path + "/nested/data", nullptr));
        EXPECT_EQ(other.getInt("Total_Daimonds"), 540);
        EXPECT_EQ(other.getFloat("_volume"), 0.25f);
        EXPECT_EQ(other.getString("Player_Name"), "Añil \"quoted\"");
    }
    struct stat st {};
    ASSERT_EQ(stat((dir.path + "/nested/data/prefs.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Prefs, DamagedFileIsMovedAsideAndReplaced) {
    TempDir dir;
    std::ofstream(dir.path + "/prefs.db") << "this is not a database, just a damaged file with some length to it......";
    size_t from = engine::Log::nextLine();
    Prefs p;
    std::string error;
    ASSERT_TRUE(p.open(dir.path, &error)) << error;
    EXPECT_TRUE(logSince(from, "damaged"));
    EXPECT_EQ(p.getInt("anything"), 0);
    p.setInt("k", 3);
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
    Prefs again;
    ASSERT_TRUE(again.open(dir.path, nullptr));
    EXPECT_EQ(again.getInt("k"), 3);
}

TEST(Prefs, RowsOfTheWrongKindReadAsAbsent) {
    TempDir dir;
    {
        Prefs p;
        ASSERT_TRUE(p.open(dir.path, nullptr));
        p.setInt("good", 1);
    }
    // Edit the file behind the game's back, as a damaged or tampered store would be.
    std::string cmd = "sqlite3 '" + dir.path + "/prefs.db' \"INSERT INTO prefs VALUES('big', 0, 99999999999); INSERT INTO prefs VALUES('odd', 7, 'x');\" 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "sqlite3 shell not installed";
    Prefs p;
    ASSERT_TRUE(p.open(dir.path, nullptr));
    EXPECT_EQ(p.getInt("good"), 1);
    EXPECT_EQ(p.getInt("big"), 0);
    EXPECT_FALSE(p.hasKey("odd"));
}

TEST(Prefs, UnwritableFolderIsRefused) {
    TempDir dir;
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    // Root writes anywhere it may; /proc refuses even root.
    std::string target = geteuid() == 0 ? "/proc/sortie-data" : dir.path;
    Prefs p;
    std::string error;
    EXPECT_FALSE(p.open(target, &error));
    EXPECT_NE(error.find(target), std::string::npos) << error;
}

TEST(Prefs, AFolderThatIsAFileIsRefused) {
    TempDir dir;
    std::ofstream(dir.path + "/file") << "x";
    Prefs p;
    std::string error;
    EXPECT_FALSE(p.open(dir.path + "/file", &error));
    EXPECT_FALSE(error.empty());
}

TEST(Prefs, AFailedWriteStaysInMemoryAndIsRetried) {
    TempDir dir;
    Prefs p;
    ASSERT_TRUE(p.open(dir.path, nullptr));
    p.setInt("before", 1);
    // A full disk: no file may grow.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit none = old;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
    size_t from = engine::Log::nextLine();
    p.setInt("during", 2);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(p.getInt("during"), 2);
    EXPECT_EQ(p.unsavedCount(), 1u);
    EXPECT_TRUE(logSince(from, "Could not save"));
    p.setInt("after", 3);  // retries the one that failed
    EXPECT_EQ(p.unsavedCount(), 0u);
    Prefs reader;
    ASSERT_TRUE(reader.open(dir.path, nullptr));
    EXPECT_EQ(reader.getInt("during"), 2);
    EXPECT_EQ(reader.getInt("after"), 3);
}

}  // namespace
