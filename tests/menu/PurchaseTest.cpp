// Purchases keep the unlock and the debit together: through a refused write, a killed
// process, and the first-run profile likewise.
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "MenuFixture.h"
#include "store/Purchase.h"

namespace {

namespace fs = std::filesystem;
using sortie::GlobalValue;
using sortie::Purchase;

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/sortie-purchase-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Every write to a file fails as on a full disk, while it lives.
struct FullDisk {
    rlimit old{};
    FullDisk() {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit none = old;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &old); }
};

class Purchases : public MenuScene {
protected:
    TempDir dir;
};

TEST_F(Purchases, AWriteTheDiskRefusesChargesNothingAndSaysSo) {
    ASSERT_TRUE(prefs.open(dir.path, nullptr));
    returningPlayer(1000);
    menu().ChangePanel(6);
    const int price = loadout().Assaultweapons[1].Price;
    {
        FullDisk full;
        ASSERT_TRUE(press(storeRow(1).BuyBtn));
        ASSERT_TRUE(press(store().yesBuy));
    }
    EXPECT_EQ(menu().MsgTExt->text, std::string(Purchase::kNotSaved));
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 1000);
    EXPECT_EQ(prefInt(assaultKey(1)), 0);
    EXPECT_TRUE(loadout().Assaultweapons[1].isLock);
    EXPECT_TRUE(shown(storeRow(1).BuyBtn));
    // The same in the loadout, and for a pack.
    {
        FullDisk full;
        menu().LoadoutWeaponBtn();
        loadout().AssaultWeaponSelectBtn(1);
        ASSERT_TRUE(press(loadout().StartBtn));  // "BUY"
        EXPECT_EQ(Purchase::pack(store().Grenade[0], true), Purchase::Result::NotSaved);
    }
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 1000);
    EXPECT_EQ(GlobalValue::TotalGernades(), 0);
    EXPECT_EQ(prefInt(assaultKey(1)), 0);
    EXPECT_EQ(textOf(loadout().StartBtn), "BUY");
    // With room on the disk again the purchase goes through, and is on disk.
    menu().BuyAssaultWeapons(1);
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 1000 - price);
    engine::Prefs reader;
    ASSERT_TRUE(reader.open(dir.path, nullptr));
    EXPECT_EQ(reader.getInt(assaultKey(1)), 1);
    EXPECT_EQ(reader.getInt("Total_Daimonds"), 1000 - price);
}

// Children buy a row of weapons priced 1, 2, 4... and are killed at scattered moments:
// what is left on disk must be a whole number of purchases, each paid for exactly.
TEST(PurchaseKilled, AProcessKilledInsideAPurchaseLeavesBothWritesOrNeither) {
    constexpr int kWeapons = 20;
    int partway = 0;
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE(trial);
        TempDir dir;
        {
            engine::Prefs p;
            ASSERT_TRUE(p.open(dir.path, nullptr));
            p.setInt(GlobalValue::Daimonds, (1 << kWeapons) - 1);
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Prefs p;
            if (!p.open(dir.path, nullptr)) _exit(3);
            engine::Prefs::setActive(&p);
            std::vector<sortie::LoadOut::WeaponType> row(kWeapons);
            for (int i = 0; i < kWeapons; ++i) {
                row[size_t(i)].WeaponID = i;
                row[size_t(i)].Price = 1 << i;
            }
            std::signal(SIGALRM, [](int) { ::kill(::getpid(), SIGKILL); });
            itimerval when{};
            when.it_value.tv_usec = 30 + trial * 90;
            setitimer(ITIMER_REAL, &when, nullptr);
            for (auto& w : row)
                if (Purchase::weapon(w, false) != Purchase::Result::Bought) _exit(4);
            ::kill(::getpid(), SIGKILL);
            _exit(5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
        engine::Prefs reader;
        ASSERT_TRUE(reader.open(dir.path, nullptr));
        int paidFor = 0, owned = 0;
        for (int i = 0; i < kWeapons; ++i) {
            int key = reader.getInt(GlobalValue::compositeKey(GlobalValue::unlockAssaultweapon, i));
            ASSERT_TRUE(key == 0 || key == 1) << i;
            if (key) paidFor += 1 << i, ++owned;
        }
        EXPECT_EQ(reader.getInt(GlobalValue::Daimonds), (1 << kWeapons) - 1 - paidFor);
        if (owned > 0 && owned < kWeapons) ++partway;
    }
    std::printf("killed part way through the purchases in %d of 16 runs\n", partway);
}

TEST_F(Purchases, TheFirstRunProfileIsSavedInOneGoWithItsDoneFlag) {
    ASSERT_TRUE(prefs.open(dir.path, nullptr));
    {
        FullDisk full;
        openMenu();
    }
    // Nothing of a half-set-up profile reached the file: the next launch seeds it again.
    engine::Prefs reader;
    ASSERT_TRUE(reader.open(dir.path, nullptr));
    EXPECT_EQ(reader.getInt(GlobalValue::FirstRun), 0);
    EXPECT_EQ(reader.getInt(GlobalValue::Daimonds), 0);
    EXPECT_EQ(reader.getInt(GlobalValue::TotalScore), 0);
    relaunch();
    engine::Prefs again;
    ASSERT_TRUE(again.open(dir.path, nullptr));
    EXPECT_EQ(again.getInt(GlobalValue::FirstRun), 1);
    EXPECT_EQ(again.getInt(GlobalValue::Daimonds), 500);
    EXPECT_EQ(again.getInt(GlobalValue::TotalScore), 500);
    EXPECT_EQ(again.getInt(GlobalValue::autofire), 1);
    EXPECT_TRUE(shown(menu().EnterPlayerNAme));
}

}  // namespace
