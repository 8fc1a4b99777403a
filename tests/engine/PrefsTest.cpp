/*
 * Checks that Prefs keeps values in memory and in a prefs.db file, and what becomes of both when
 * the file is damaged, cannot be written, or the process dies. A single set goes to the file at
 * once; inside a Transaction, sets change memory and wait for the commit. To see what the file
 * holds, tests open a second Prefs on the same folder, because the first would answer from memory.
 * Log checks take nextLine before the action and search from there, so older messages do not
 * count.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        // One test takes the write permission away, and without it the entries inside could not be
        // deleted.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
};

// Counts lines, not occurrences: a line that holds the text twice still adds 1.
int countSince(size_t from, const std::string& needle) {
    int n = 0;
    for (auto& l : engine::Log::linesSince(from))
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

bool logSince(size_t from, const std::string& needle) { return countSince(from, needle) > 0; }

// No file may grow while one of these is alive: a full disk, as the store sees it.
struct FullDisk {
    rlimit old{};
    FullDisk() {
        // Writing past the file size limit raises this signal, which by default ends the process.
        // Ignored, it leaves the write to fail with an error the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit none = old;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the
        // limit again without special rights. At 0 no regular file takes a write, while reading
        // still works.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &old); }
};

// Matches at the start of the name only, so the prefs.db in use is not counted.
int filesAside(const std::string& dir) {
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) ++aside;
    return aside;
}

TEST(Prefs, AbsentKeysReadAsZeroAndKindsAreSeparate) {
    // Never opened, so this also shows that a store without a file works from memory.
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
        // Neither nested nor data exists yet, so open has to create both levels. A null error
        // pointer is allowed.
        ASSERT_TRUE(p.open(dir.path + "/nested/data", nullptr));
        p.setInt("Total_Daimonds", -40);
        p.setFloat("_volume", 0.25f);
        p.setString("Player_Name", "Añil \"quoted\"");
        // Writes the same key again: the later value has to replace -40, not stand beside it.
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
    // The mask drops the file type bits and leaves the permissions; 0600 is read and write for the
    // owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Prefs, DamagedFileIsMovedAsideAndReplaced) {
    TempDir dir;
    std::ofstream(dir.path + "/prefs.db") << "this is not a database, just a damaged file with some length to it......";
    size_t from = engine::Log::nextLine();
    Prefs p;
    std::string error;
    // Damage does not make open fail; it is told in the log and play starts with an empty store.
    ASSERT_TRUE(p.open(dir.path, &error)) << error;
    EXPECT_TRUE(logSince(from, "damaged"));
    EXPECT_EQ(p.getInt("anything"), 0);
    // Written and read back through a second store, to show that the replacement file really
    // works.
    p.setInt("k", 3);
    EXPECT_EQ(filesAside(dir.path), 1);
    Prefs again;
    ASSERT_TRUE(again.open(dir.path, nullptr));
    EXPECT_EQ(again.getInt("k"), 3);
}

TEST(Prefs, ADamagedPageInsideAGoodFileIsDamageToo) {
    TempDir dir;
    {
        Prefs p;
        ASSERT_TRUE(p.open(dir.path, nullptr));
        // One transaction turns 300 separate commits into one, which keeps the setup quick.
        Prefs::Transaction tx(p);
        // 300 values of 200 bytes are about 60000 bytes, or some 15 pages of 4096, so the table
        // reaches well beyond the part overwritten below.
        for (int i = 0; i < 300; ++i) p.setString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
        ASSERT_TRUE(tx.commit());
    }
    // The header stays a database's; pages of the table are scribbled over.
    {
        // Opened for both reading and writing because output alone would empty the file first.
        std::fstream f(dir.path + "/prefs.db", std::ios::in | std::ios::out | std::ios::binary);
        // Skips the first three pages of 4096 bytes and overwrites the next four, bytes 12288 to
        // 28671, so the file still looks like a database when only its start is read.
        f.seekp(4096 * 3);
        std::string junk(4096 * 4, '\x55');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    size_t from = engine::Log::nextLine();
    Prefs p;
    ASSERT_TRUE(p.open(dir.path, nullptr));
    EXPECT_TRUE(p.isOpen());
    EXPECT_TRUE(logSince(from, "was damaged"));
    EXPECT_EQ(filesAside(dir.path), 1);
    EXPECT_FALSE(p.hasKey("key5"));
}

TEST(Prefs, RowsOfTheWrongKindReadAsAbsent) {
    TempDir dir;
    {
        Prefs p;
        ASSERT_TRUE(p.open(dir.path, nullptr));
        // The store is closed at the end of this block, which leaves a finished file with its
        // table in place for the shell to edit.
        p.setInt("good", 1);
    }
    // Edit the file behind the game's back, as a damaged or tampered store would be.
    std::string cmd = "sqlite3 '" + dir.path + "/prefs.db' \"INSERT INTO prefs VALUES('big', 0, 99999999999); INSERT INTO prefs VALUES('odd', 7, 'x');\" 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "sqlite3 shell not installed";
    Prefs p;
    ASSERT_TRUE(p.open(dir.path, nullptr));
    EXPECT_EQ(p.getInt("good"), 1);
    // The number is too large for an int and reads as 0, not as a cut-down value. The row with
    // kind 7 is passed over, and the good row beside them still loads.
    EXPECT_EQ(p.getInt("big"), 0);
    EXPECT_FALSE(p.hasKey("odd"));
}

TEST(Prefs, UnwritableFolderIsRefused) {
    TempDir dir;
    // Read and enter, but no write: the folder can be looked into and no file can be created in
    // it.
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
    // The path exists but is a plain file, so it can neither be used as a folder nor be created as
    // one.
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
    // Taken before the failure, so the search covers the message about this write.
    size_t from = engine::Log::nextLine();
    {
        FullDisk full;
        p.setInt("during", 2);
    }
    EXPECT_EQ(p.getInt("during"), 2);
    // The value counts as unsaved but is readable, so the game goes on with what it has just set.
    EXPECT_EQ(p.unsavedCount(), 1u);
    EXPECT_TRUE(logSince(from, "Could not save"));
    p.setInt("after", 3);  // retries the one that failed
    EXPECT_EQ(p.unsavedCount(), 0u);
    Prefs reader;
    ASSERT_TRUE(reader.open(dir.path, nullptr));
    EXPECT_EQ(reader.getInt("during"), 2);
    EXPECT_EQ(reader.getInt("after"), 3);
}

TEST(Prefs, AnIoFailureAtOpenKeepsTheFileAndItsValues) {
    TempDir dir;
    {
        Prefs p;
        ASSERT_TRUE(p.open(dir.path, nullptr));
        p.setInt("Total_Daimonds", 1200);
        p.setString("Player_Name", "Kestrel");
    }
    size_t from = engine::Log::nextLine();
    Prefs p;
    {
        FullDisk full;
        std::string error;
        // Two answers are kept apart here: open returns true because the game can go on, while
        // isOpen stays false because no file is in use yet.
        ASSERT_TRUE(p.open(dir.path, &error)) << "an I/O failure is no reason to refuse to play: " << error;
        EXPECT_FALSE(p.isOpen());
        EXPECT_TRUE(p.waitingForFile());
        // The file can still be read: play goes on from the stored progress, not a blank career.
        EXPECT_EQ(p.getInt("Total_Daimonds"), 1200);
        EXPECT_EQ(p.getString("Player_Name"), "Kestrel");
        // The file is tried again on each write but the failure is told once.
        p.setInt("Total_Daimonds", 500);
        p.setInt("_volume_set", 1);
        EXPECT_EQ(p.getInt("Total_Daimonds"), 500);
    }
    // The open and both later writes met the same failure, yet only one line was logged.
    EXPECT_EQ(countSince(from, "Could not open the preference store"), 1);
    EXPECT_FALSE(logSince(from, "damaged"));
    // A file that cannot be written for the moment is not a damaged one, so it must not be moved
    // aside and replaced by an empty store.
    EXPECT_EQ(filesAside(dir.path), 0);
    {
        // Runs when the limit is lifted but before p writes again, so it sees the file just as the
        // outage left it.
        Prefs reader;
        ASSERT_TRUE(reader.open(dir.path, nullptr));
        EXPECT_EQ(reader.getInt("Total_Daimonds"), 1200) << "the outage must not reach the file";
        EXPECT_EQ(reader.getString("Player_Name"), "Kestrel");
    }
    // The disk has room again: this session began from the stored progress, so what it
    // changed meanwhile is the newer state and is saved, with the new write on top.
    p.setInt("Weapon_Scoped", 1);
    EXPECT_TRUE(p.isOpen());
    EXPECT_FALSE(p.waitingForFile());
    EXPECT_EQ(p.getInt("Total_Daimonds"), 500);
    EXPECT_EQ(p.getString("Player_Name"), "Kestrel");
    Prefs reader;
    ASSERT_TRUE(reader.open(dir.path, nullptr));
    EXPECT_EQ(reader.getInt("Total_Daimonds"), 500);
    EXPECT_EQ(reader.getString("Player_Name"), "Kestrel");
    EXPECT_EQ(reader.getInt("Weapon_Scoped"), 1);
    // This key was set only during the outage, so finding it in the file shows that waiting writes
    // are saved along with the new one.
    EXPECT_EQ(reader.getInt("_volume_set"), 1);
}

TEST(Prefs, AFreshInstallThatCouldNotOpenSavesWhatWasKeptOnceItCan) {
    TempDir dir;
    Prefs p;
    {
        FullDisk full;
        ASSERT_TRUE(p.open(dir.path, nullptr));
        // Here no file was ever made, unlike the case where stored values can still be read.
        ASSERT_TRUE(p.waitingForFile());
        Prefs::Transaction tx(p);
        p.setInt("Total_Daimonds", 500);
        p.setInt("Seeded", 1);
        EXPECT_TRUE(tx.commit()) << "running from memory, the writes are kept together";
    }
    // No new value is set: the retry alone opens the file and saves both waiting keys.
    EXPECT_TRUE(p.retryUnsaved());
    EXPECT_TRUE(p.isOpen());
    Prefs reader;
    ASSERT_TRUE(reader.open(dir.path, nullptr));
    EXPECT_EQ(reader.getInt("Total_Daimonds"), 500);
    EXPECT_EQ(reader.getInt("Seeded"), 1);
}

TEST(PrefsTransaction, WritesReachTheFileTogetherOnCommit) {
    TempDir dir;
    Prefs p;
    ASSERT_TRUE(p.open(dir.path, nullptr));
    p.setInt("Total_Daimonds", 900);
    Prefs::Transaction tx(p);
    p.setInt("Total_Daimonds", 400);
    p.setInt("Weapon_3", 1);
    p.setString("Equipped", "Weapon_3");
    EXPECT_EQ(p.getInt("Total_Daimonds"), 400) << "memory changes at once";
    {
        // A separate store is the only way to see the file here, since p already answers 400 from
        // memory.
        Prefs reader;
        ASSERT_TRUE(reader.open(dir.path, nullptr));
        EXPECT_EQ(reader.getInt("Total_Daimonds"), 900) << "nothing reaches the file before the commit";
        EXPECT_FALSE(reader.hasKey("Weapon_3"));
    }
    ASSERT_TRUE(tx.commit());
    // Calling commit again changes nothing and returns the same result, so callers may repeat it.
    EXPECT_TRUE(tx.commit()) << "a second commit reports the first";
    Prefs reader;
    ASSERT_TRUE(reader.open(dir.path, nullptr));
    EXPECT_EQ(reader.getInt("Total_Daimonds"), 400);
    EXPECT_EQ(reader.getInt("Weapon_3"), 1);
    EXPECT_EQ(reader.getString("Equipped"), "Weapon_3");
}

// What a store held before a dropped or failed transaction is what it holds after.
void expectUntouched(const Prefs& p) {
    EXPECT_EQ(p.getInt("Total_Daimonds"), 900);
    EXPECT_EQ(p.getString("Name"), "Kestrel");
    // The key holds a string, so a float read has to find nothing. A float left behind by a
    // dropped transaction would show up as 2.
    EXPECT_EQ(p.getFloat("Name"), 0.0f);
    EXPECT_FALSE(p.hasKey("Weapon_3"));
}

TEST(PrefsTransaction, AnUncommittedOneLeavesMemoryAndFileAsTheyWere) {
    TempDir dir;
    Prefs p;
    ASSERT_TRUE(p.open(dir.path, nullptr));
    p.setInt("Total_Daimonds", 900);
    p.setString("Name", "Kestrel");
    {
        Prefs::Transaction tx(p);
        p.setInt("Total_Daimonds", 400);
        // Sets the key a second time: undoing has to go back to 900 from before the transaction,
        // not to 400 from the step before.
        p.setInt("Total_Daimonds", 300);
        p.setInt("Weapon_3", 1);
        p.setFloat("Name", 2.0f);  // a key that changes kind comes back with its old kind
    }
    expectUntouched(p);
    p.setInt("after", 1);  // the dropped writes do not ride along with a later one
    Prefs reader;
    ASSERT_TRUE(reader.open(dir.path, nullptr));
    expectUntouched(reader);
}

TEST(PrefsTransaction, AFailedCommitUndoesItAllAndALaterOneSucceeds) {
    TempDir dir;
    Prefs p;
    ASSERT_TRUE(p.open(dir.path, nullptr));
    p.setInt("Total_Daimonds", 900);
    p.setString("Name", "Kestrel");
    size_t from = engine::Log::nextLine();
    {
        FullDisk full;
        // Declared after FullDisk and so destroyed before it: the whole life of this transaction
        // falls within the outage.
        Prefs::Transaction tx(p);
        p.setInt("Total_Daimonds", 400);
        p.setInt("Weapon_3", 1);
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_TRUE(logSince(from, "none of it was kept"));
    expectUntouched(p);
    // A single failed write waits in memory for a retry, but a failed transaction is undone
    // completely and leaves nothing waiting.
    EXPECT_EQ(p.unsavedCount(), 0u);
    Prefs::Transaction tx(p);
    p.setInt("Total_Daimonds", 400);
    p.setInt("Weapon_3", 1);
    ASSERT_TRUE(tx.commit());
    Prefs reader;
    ASSERT_TRUE(reader.open(dir.path, nullptr));
    EXPECT_EQ(reader.getInt("Total_Daimonds"), 400);
    EXPECT_EQ(reader.getInt("Weapon_3"), 1);
}

TEST(PrefsTransaction, OneOpenedInsideAnotherJoinsIt) {
    // The inner transaction has a say only in the result of the outer one: if it is dropped, the
    // outer commit returns false and its own write of a is lost too.
    struct Case {
        const char* name;
        bool innerCommits;
        bool outerCommitted;
    };
    for (const Case& c : {Case{"inner committed", true, true}, Case{"inner dropped", false, false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Prefs p;
        ASSERT_TRUE(p.open(dir.path, nullptr));
        size_t from = engine::Log::nextLine();
        Prefs::Transaction outer(p);
        p.setInt("a", 1);
        {
            Prefs::Transaction inner(p);
            p.setInt("b", 2);
            if (c.innerCommits) {
                EXPECT_TRUE(inner.commit());
            }
        }
        EXPECT_TRUE(logSince(from, "inside another"));
        // True in both cases: even a dropped inner transaction leaves its value in memory until
        // the outer one is decided.
        EXPECT_EQ(p.getInt("b"), 2) << "an inner one commits nothing by itself";
        EXPECT_EQ(outer.commit(), c.outerCommitted);
        Prefs reader;
        ASSERT_TRUE(reader.open(dir.path, nullptr));
        EXPECT_EQ(reader.getInt("a"), c.outerCommitted ? 1 : 0);
        EXPECT_EQ(reader.getInt("b"), c.outerCommitted ? 2 : 0);
        // Memory and file have to agree once the outer one is decided: 1 and 2 after a commit, 0
        // and 0 after a refusal.
        EXPECT_EQ(p.getInt("a"), reader.getInt("a"));
        EXPECT_EQ(p.getInt("b"), reader.getInt("b"));
    }
}

TEST(PrefsTransaction, AProcessKilledInsideOneLeavesBothWritesOrNeither) {
    struct Case {
        const char* name;
        bool killBeforeCommit;
        int diamonds;
        int owned;
    };
    for (const Case& c : {Case{"killed between the writes", true, 900, 0}, Case{"killed after the commit", false, 400, 1}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            Prefs p;
            ASSERT_TRUE(p.open(dir.path, nullptr));
            // This store is closed before the fork, since an SQLite connection must not be carried
            // over into a child process.
            p.setInt("Total_Daimonds", 900);
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Prefs p;
            // Leaves with _exit so that the child runs none of the test framework's cleanup and
            // does not print output buffered by the parent. The codes 3, 4 and 5 tell which step
            // it got to.
            if (!p.open(dir.path, nullptr)) _exit(3);
            Prefs::Transaction tx(p);
            p.setInt("Total_Daimonds", 400);
            // SIGKILL cannot be caught, so no destructor runs and the transaction gets no chance
            // to undo itself. The file alone has to hold the state from before.
            if (c.killBeforeCommit) ::kill(::getpid(), SIGKILL);
            p.setInt("Weapon_3", 1);
            if (!tx.commit()) _exit(4);
            ::kill(::getpid(), SIGKILL);
            _exit(5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that ended by itself took one of the _exit paths, and the message then gives its
        // code: 3 for a failed open, 4 for a failed commit.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        Prefs reader;
        ASSERT_TRUE(reader.open(dir.path, nullptr));
        // The pair is either 900 and 0 or 400 and 1. A mix such as 400 and 0 would mean paid for
        // but not owned.
        EXPECT_EQ(reader.getInt("Total_Daimonds"), c.diamonds);
        EXPECT_EQ(reader.getInt("Weapon_3"), c.owned);
    }
}

}  // namespace

