// Kill at any moment: the game is fed a burst of driven play, a purchase, a rewarded
// video or a mission win and SIGKILLed after a random number of its answers. After every
// kill the store file passes SQLite's integrity check, and the next launch holds every
// write the driver saw acknowledged and no purchase or reward half applied.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Reliability.h"
#include "StoreFile.h"

using engine::Value;
using reliability::GameProcess;

namespace {

// Keys that must agree after the restart: one of the allowed rows, or a rule over the values.
struct Check {
    std::string what;
    // Read in this order after the restart, so the values given to holds line up with these keys
    // by index.
    std::vector<std::string> keys;
    std::function<bool(const std::vector<int>&)> holds;
};

std::string num(long v) { return std::to_string(v); }
// The key is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
std::string set(const std::string& key, long v) {
    return R"({"cmd":"prefs.set","key":")" + key + R"(","type":"int","value":)" + num(v) + "}";
}
std::string click(const std::string& path) { return R"({"cmd":"click","path":")" + path + R"("})"; }
std::string frames(int n) { return R"({"cmd":"step","frames":)" + num(n) + "}"; }

struct Plan {
    std::string kind;
    // The game answers each line once and in order, so a count of answers read says which of these
    // lines are done.
    std::vector<std::string> lines;  // sent ahead of their answers
    // Given how many answers were read before the kill: what the next launch must show.
    std::function<std::vector<Check>(size_t acked)> checks;
};

class Killer {
public:
    // Shares the test's generator by reference: the plans and the kill points draw from one
    // sequence, so one seed fixes all the choices.
    explicit Killer(std::mt19937& rng) : rng_(rng) {}

    // The launch every round starts with: the splash, then the main menu.
    void launch(GameProcess& game) {
        game.ok(R"({"cmd":"step","seconds":5.1})");
        // Only the first launch answers these dialogs. Later rounds reopen the same data folder,
        // and the Killer outlives each game process, so the flag carries over.
        if (firstRun_) {
            game.ok(click("Dialogs/Privacy/Card/Accept"));
            game.ok(click("Dialogs/EnterName/Card/OK"));
            firstRun_ = false;
        }
    }

    // Alternates a write with a step of 1 to 4 frames, for 8 to 23 writes, so kills fall both on
    // writes and on the frames between them.
    Plan writes(GameProcess&, int round) {
        Plan p{"driven writes", {}, {}};
        const int n = 8 + int(rng_() % 16);
        std::vector<std::string> keys;
        for (int i = 0; i < n; ++i) {
            // The round number makes every key new, so a write that never landed reads back as 0
            // and not as a value from an earlier round.
            keys.push_back("reliab.r" + num(round) + "." + num(i));
            p.lines.push_back(set(keys.back(), 1000 + i));
            p.lines.push_back(frames(1 + int(rng_() % 4)));
        }
        p.checks = [keys](size_t acked) {
            std::vector<Check> c;
            for (size_t i = 0; i < keys.size(); ++i) {
                const int want = 1000 + int(i);
                const bool sure = 2 * i < acked;
                // An unacknowledged write may still have landed, since the kill can come after the
                // store took it and before its answer was read. Either its value or 0 passes, but
                // nothing else.
                c.push_back({sure ? "an acknowledged write" : "an unacknowledged write", {keys[i]},
                             [want, sure](const std::vector<int>& v) { return v[0] == want || (!sure && v[0] == 0); }});
            }
            return c;
        };
        return p;
    }

    // Sets up a known balance and ownership with answered commands, then leaves only the purchase
    // itself to be interrupted.
    Plan weapon(GameProcess& game) {
        Plan p{"weapon purchase", {}, {}};
        // Row j of the page; which weapon number it sells is the catalogue's business, so
        // the check counts owned weapons: one more, with a debit, or none and no debit.
        const int j = 1 + int(rng_() % 5);
        // Index 0 is the balance and weapon w sits at index w + 1; the loops below and the check
        // rely on this layout.
        std::vector<std::string> keys{"Total_Daimonds"};
        for (int w = 0; w < kWeaponKeys; ++w) keys.push_back("unlockAssault_weapon" + num(w));
        game.ok(set("Total_Daimonds", kRich));
        for (size_t k = 2; k < keys.size(); ++k) game.ok(set(keys[k], 0));  // all but the first for sale
        game.ok(R"({"cmd":"load","scene":"MainMenu"})");  // the menu reads ownership as it opens
        game.ok(frames(1));
        // Counted after the menu has reopened, so the baseline is what the store page will work
        // from, with the first weapon in whatever state it was.
        int owned = 0;
        for (size_t k = 1; k < keys.size(); ++k) owned += game.prefInt(keys[k]) == 1;
        game.ok(click("Canvas/MainScreen/Store"));
        game.ok(click("Canvas/Store/Tab0"));
        game.ok(frames(1));  // the page's old rows go at the end of the frame
        p.lines = {click("Canvas/Store/Weapons/Rows/StoreWeaponRow[" + num(j) + "]/Buy"),
                   click("Dialogs/StoreConfirm/Card/Yes"), frames(10)};
        p.checks = [keys, owned](size_t acked) {
            // The second answer is the one to Yes. From then on the purchase must be on disk; the
            // frames that follow are not needed for it.
            const bool sure = acked >= 2;
            return std::vector<Check>{{"a weapon's unlock and its debit", keys,
                                       [sure, owned](const std::vector<int>& v) {
                                           int now = 0;
                                           for (size_t k = 1; k < v.size(); ++k) now += v[k] == 1;
                                           // With owned = 1, the allowed states are 100000
                                           // diamonds and one weapon, or 0 to 99999 diamonds and
                                           // two. A debit without a weapon, or a weapon without a
                                           // debit, matches neither.
                                           bool none = v[0] == kRich && now == owned;
                                           bool both = v[0] < kRich && v[0] >= 0 && now == owned + 1;
                                           return both || (!sure && none);
                                       }}};
        };
        return p;
    }

    Plan pack(GameProcess& game) {
        Plan p{"pack purchase", {}, {}};
        const bool grenades = rng_() % 2;
        const std::string stock = grenades ? "Total_Gernades" : "Total_HEalth";
        game.ok(set("Total_Daimonds", kRich));
        // The stock carries over from earlier rounds, so it is read here and compared as a rise,
        // not against a fixed number.
        const int before = game.prefInt(stock);
        game.ok(click("Canvas/MainScreen/Store"));
        game.ok(click(grenades ? "Canvas/Store/Tab2" : "Canvas/Store/Tab3"));
        game.ok(frames(1));
        p.lines = {click("Canvas/Store/Items/Rows/StoreItemRow[" + num(int(rng_() % 3)) + "]"),
                   click("Dialogs/StoreConfirm/Card/Yes"), frames(10)};
        p.checks = [stock, before](size_t acked) {
            const bool sure = acked >= 2;
            return std::vector<Check>{{"the pack's count and its debit", {"Total_Daimonds", stock},
                                       [sure, before](const std::vector<int>& v) {
                                           bool none = v[0] == kRich && v[1] == before;
                                           // Prices and pack sizes are not repeated here: any
                                           // debit together with any rise counts as the whole
                                           // purchase.
                                           bool both = v[0] < kRich && v[1] > before;
                                           return both || (!sure && none);
                                       }}};
        };
        return p;
    }

    Plan video(GameProcess& game) {
        Plan p{"rewarded video", {}, {}};
        game.ok(R"({"cmd":"ads","network":"video","next":"finish"})");
        const int before = game.prefInt("Total_Daimonds");
        game.ok(click("Canvas/MainScreen/FreeDiamonds"));
        game.ok(R"({"cmd":"step","seconds":0.5})");
        p.lines.push_back(click("Canvas/Store/Items/Rows/StoreItemRow[2]"));
        // Steps 1200 frames in 40 separate answers, so a kill can fall before, during or after the
        // video.
        for (int i = 0; i < 40; ++i) p.lines.push_back(frames(30));
        const size_t all = p.lines.size();
        p.checks = [before, all](size_t acked) {
            // No single answer marks the moment of the reward, so it is only required once all 41
            // lines are answered. Before that, both the old balance and the old balance plus 50
            // pass.
            const bool sure = acked >= all;
            return std::vector<Check>{{"the video's 50 diamonds", {"Total_Daimonds"},
                                       [sure, before](const std::vector<int>& v) {
                                           return v[0] == before + 50 || (!sure && v[0] == before);
                                       }}};
        };
        return p;
    }

    Plan mission(GameProcess& game) {
        Plan p{"mission win", {}, {}};
        game.ok(R"({"cmd":"load","scene":"Gameplay"})");
        game.ok(frames(2));
        // An unfinished JSON string: each use appends the method's name and the closing quote and
        // brace.
        const std::string lm = R"({"cmd":"call","path":"//@LevelManager","component":"LevelManager","method":")";
        const int needed = int(game.ok(lm + R"(enemiesNeeded"})").find("value")->asNumber());
        const std::vector<std::string> reward{"Total_Daimonds", "Player_Score", "Player_level", "Total_Score"};
        std::vector<int> was;
        for (auto& k : reward) was.push_back(game.prefInt(k));
        const int current = game.prefInt("Assults_mission");
        const int furthest = game.prefInt("TempAssults_mission");
        const std::string next = "Assults_missionunlock" + num(current + 1);
        const int nextWas = game.prefInt(next);
        // Reports as many kills as the level asks for, then steps 600 frames so the delayed reward
        // and unlock can both happen. Needing 6 kills gives 36 lines.
        for (int i = 0; i < needed; ++i) p.lines.push_back(lm + R"(EnemyCount"})");
        for (int i = 0; i < 30; ++i) p.lines.push_back(frames(20));
        const size_t all = p.lines.size();
        // Captures by copy, because the check runs in the next round, long after these locals are
        // gone.
        p.checks = [=](size_t acked) {
            const bool sure = acked >= all;
            return std::vector<Check>{
                {"the win's XP and diamonds", reward,
                 [=](const std::vector<int>& v) {
                     bool none = v == was;
                     // A level-up may show in the level and not the score, so a change in either
                     // counts as the XP. Total_Score only matters to the untouched case: if it
                     // alone moved, neither case holds.
                     bool both = v[0] > was[0] && (v[1] != was[1] || v[2] != was[2]);
                     return both || (!sure && none);
                 }},
                {"the next mission's unlock", {"Assults_mission", "TempAssults_mission", next},
                 [=](const std::vector<int>& v) {
                     bool none = v[0] == current && v[1] == furthest && v[2] == nextWas;
                     // The furthest mission may already be ahead when an earlier one is replayed,
                     // so it must only not fall behind. With current 2 and furthest 5, a win must
                     // give 3, at least 5, and a set unlock mark.
                     bool all3 = v[0] == current + 1 && v[1] >= furthest && v[2] == 1;
                     return all3 || (!sure && none);
                 }}};
        };
        return p;
    }

    // Both the balance set before a purchase and the mark a debit is measured against, so the
    // setup and the checks must use the same number.
    static constexpr int kRich = 100000;
    static constexpr int kWeaponKeys = 16;

private:
    std::mt19937& rng_;
    bool firstRun_ = true;
};

// Each round launches on the folder the last kill left, settles that round's checks, then starts a
// new plan and kills it.
TEST(KillAtAnyMoment, AcknowledgedWritesSurviveAndNothingIsHalfApplied) {
    const int kills = reliability::count("KILLS", 10, 200);
    std::mt19937 rng(reliability::seed());
    reliability::Scratch data, inspect;
    const std::string db = data.path + "/prefs.db";
    const std::vector<std::string> args{"--data-dir", data.path, "--seed", "3"};
    Killer killer(rng);
    // Carries the checks from a killed round to the next launch, the first point where they can be
    // answered.
    std::vector<Check> pending;
    std::map<std::string, int> tried;
    int survived = 0, violations = 0, checked = 0;
    // One round more than there are kills: the last launch only verifies the final kill and then
    // quits normally. Ten kills make eleven launches.
    for (int round = 0; round <= kills; ++round) {
        GameProcess game(args);
        killer.launch(game);
        // Must run before the next plan, which overwrites the balance and other keys these checks
        // read.
        for (auto& c : pending) {
            std::vector<int> v;
            for (auto& k : c.keys) v.push_back(game.prefInt(k));
            ++checked;
            if (!c.holds(v)) {
                ++violations;
                std::string shown;
                for (size_t i = 0; i < v.size(); ++i) shown += " " + c.keys[i] + "=" + num(v[i]);
                ADD_FAILURE() << "after kill " << round << ": " << c.what << " does not hold:" << shown;
            }
        }
        pending.clear();
        if (round == kills) {
            EXPECT_TRUE(reliability::isOk(game.send(R"({"cmd":"quit"})")));
            EXPECT_EQ(game.wait(), 0);
            break;
        }
        Plan plan;
        switch (rng() % 5) {
            case 0: plan = killer.writes(game, round); break;
            case 1: plan = killer.weapon(game); break;
            case 2: plan = killer.pack(game); break;
            case 3: plan = killer.video(game); break;
            default: plan = killer.mission(game); break;
        }
        tried[plan.kind]++;
        // Ranges from 0, a kill with no answer read, to every line answered. A three-line purchase
        // draws 0 to 3.
        const size_t ackAt = rng() % (plan.lines.size() + 1);
        // All lines go out before any answer is read, so the game is still busy with later ones
        // when the kill arrives.
        for (auto& l : plan.lines) game.write(l);
        size_t acked = 0;
        while (acked < ackAt) {
            std::string a = game.readLine();
            ASSERT_FALSE(a.empty()) << plan.kind << ": the game stopped answering: " << game.stderrText();
            ASSERT_TRUE(reliability::isOk(engine::parseJson(a))) << plan.kind << ": " << a;
            ++acked;
        }
        // Also waits for the process to end, so nothing is writing to the store when it is
        // inspected below.
        game.killNow();
        ASSERT_FALSE(reliability::sanitizerTrouble(game.stderrText())) << game.stderrText();
        ++survived;
        auto file = reliability::inspectStore(db, inspect.path);
        EXPECT_TRUE(file.opened) << "after kill " << round + 1;
        EXPECT_EQ(file.integrity, "ok") << "after kill " << round + 1 << " (" << plan.kind << ")";
        // Uses the answers read, not the work done: the game may have got further, which is why
        // the checks accept both outcomes for the rest.
        pending = plan.checks(acked);
    }
    std::string kinds;
    for (auto& [k, n] : tried) kinds += (kinds.empty() ? "" : ", ") + num(n) + " " + k;
    reliability::report("kill at any moment", num(kills) + " SIGKILLs (" + kinds + ")",
                        num(survived) + " survived, " + num(checked) + " checks after restarts, " + num(violations) +
                            " violations");
}

}  // namespace
