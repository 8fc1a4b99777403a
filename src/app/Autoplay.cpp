/*
 * Plays a mission or a bot match unattended with the mission bot and measures how it went, and
 * runs many such plays to tabulate how hard each mission is. playMission and playMatch load a
 * scene in the given runtime, step it frame by frame until results show or a limit is reached, and
 * fill an AutoplayResult. runBalance starts this same program once per job as a headless child
 * process, reads back one JSON line from each and prints averages per mission.
 * AutoplayResult::json and parse are the two ends of that line, so a key changed in one must
 * change in the other.
 */
#include "app/Autoplay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "mission/LevelManager.h"
#include "mission/MatchManager.h"
#include "mission/MissionBot.h"
#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"
#include "platform/kit/PlayerCharacter.h"

// Handed to posix_spawn below, so that children inherit this process's environment.
extern char** environ;

namespace sortie {

std::string AutoplayResult::json() const {
    nlohmann::json j;
    j["mission"] = mission;
    j["mode"] = match ? "match" : sniper ? "sniper" : "assault";
    if (match) {
        // A match has no mission number, so the key set above is taken out again; parse then falls
        // back to 0.
        j.erase("mission");
        j["losses"] = losses;
        j["deaths"] = deaths;
    }
    j["outcome"] = outcome;
    j["kills"] = kills;
    j["needed"] = needed;
    // Rounds to three decimals: 12.34567 becomes 12346 and then 12.346.
    j["gameSeconds"] = std::round(gameSeconds * 1000) / 1000;
    j["wallSeconds"] = std::round(wallSeconds * 10000) / 10000;
    j["healthPacksUsed"] = healthPacksUsed;
    j["grenadesThrown"] = grenadesThrown;
    j["ranDry"] = ranDry;
    j["hitPoints"] = std::round(hitPoints * 10) / 10;
    if (!error.empty()) j["error"] = error;
    return j.dump();
}

// Returns false for text that is not a JSON object or has no outcome. Other missing keys take
// defaults, but a key of the wrong type makes value() throw, which also ends in false. By then
// some fields of out may already be written.
bool AutoplayResult::parse(const std::string& line, AutoplayResult& out) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("outcome")) return false;
    try {
        out.mission = j.value("mission", 0);
        out.sniper = j.value("mode", "assault") == "sniper";
        out.match = j.value("mode", "assault") == "match";
        out.losses = j.value("losses", 0);
        out.deaths = j.value("deaths", 0);
        out.outcome = j.value("outcome", "");
        out.kills = j.value("kills", 0);
        out.needed = j.value("needed", 0);
        out.gameSeconds = j.value("gameSeconds", 0.0);
        out.wallSeconds = j.value("wallSeconds", 0.0);
        out.healthPacksUsed = j.value("healthPacksUsed", 0);
        out.grenadesThrown = j.value("grenadesThrown", 0);
        out.ranDry = j.value("ranDry", false);
        out.hitPoints = j.value("hitPoints", 0.0f);
        out.error = j.value("error", "");
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

// Loads the gameplay scene, steps it to an end and reports the play. The outcome is win, loss,
// timeout or error. The two early error returns leave the counts and times unfilled.
AutoplayResult playMission(engine::Runtime& runtime, const AutoplayOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto wallStart = Clock::now();
    AutoplayResult r;
    r.sniper = options.sniper;
    r.mission = options.mission;
    MissionBot::enableAutoplay(runtime);
    // A negative mission leaves the current choice as it is; the index actually played is read
    // back from the level manager at the end.
    if (options.mission >= 0) {
        if (options.sniper) GlobalValue::Snipermission(options.mission);
        else GlobalValue::Assaultmission(options.mission);
    }
    try {
        runtime.loadSceneNow(GamesManeger::kGameplayScene);
    } catch (const engine::ContentError& e) {
        r.outcome = "error";
        r.error = e.what();
        return r;
    }
    GamesManeger* game = GamesManeger::Instance.get();
    LevelManager* lm = MissionShell::liveAs<LevelManager>();
    if (!game || !lm) {
        r.outcome = "error";
        r.error = "the gameplay scene has no game manager or mission manager";
        return r;
    }
    // Set after the load, since the manager is looked up in the loaded scene, and before the first
    // frame is stepped.
    game->isAssault = !options.sniper;
    game->isSniper = options.sniper;
    // The time limit and both durations count from here in game time, so they do not depend on how
    // fast the frames are computed.
    const double start = runtime.time().time;
    // Stands unless the loop finds something else, so a requested quit is also reported as a
    // timeout.
    r.outcome = "timeout";
    while (!runtime.quitRequested()) {
        runtime.stepFrame();
        // Looked up again after each frame, because a step can end the scene and leave the old
        // pointer dangling.
        lm = MissionShell::liveAs<LevelManager>();
        if (!lm) {
            r.outcome = "error";
            r.error = "the gameplay scene went away";
            break;
        }
        if (lm->resultsShown()) {
            r.outcome = lm->won() ? "win" : "loss";
            break;
        }
        // A sniper mission has no defeat of its own: a fallen player is a loss for the table,
        // not a quarter of an hour of waiting for the time limit.
        if (options.sniper)
            if (auto* pc = kit::PlayerCharacter::Instance.get(); pc && pc->dead) {
                r.outcome = "loss";
                break;
            }
        // Tested after the results, so a win shown on the very frame that reaches the limit still
        // counts as a win.
        if (runtime.time().time - start >= options.timeLimit) break;
    }
    if (lm) {
        r.mission = lm->missionIndex();
        r.kills = lm->Enemynum;
        r.needed = lm->enemiesNeeded();
        // Ends at the moment the outcome was decided, not when the results appeared. With a start
        // at 2, a decision at 62 and results at 65, gameSeconds is 60 and simulatedSeconds 63.
        r.gameSeconds = (lm->outcomeDecided() ? lm->outcomeTime() : runtime.time().time) - start;
        r.simulatedSeconds = runtime.time().time - start;
        if (lm->Player)
            if (auto* bot = lm->Player->getComponent<MissionBot>()) {
                r.healthPacksUsed = bot->healthPacksUsed;
                r.grenadesThrown = bot->grenadesThrown;
                r.hitPoints = bot->hitPoints();
                r.ranDry = bot->ranDry;
            }
    }
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
    return r;
}

// The match counterpart of playMission: same loop and timing, but the scene is found by name, and
// losses and player deaths are reported too.
AutoplayResult playMatch(engine::Runtime& runtime, const AutoplayOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto wallStart = Clock::now();
    AutoplayResult r;
    r.match = true;
    MissionBot::enableAutoplay(runtime);
    const int scene = runtime.sceneIndex("BotMatch");
    try {
        // Thrown here so that a scene missing from the build takes the same error path as a failed
        // load.
        if (scene < 0) throw engine::ContentError("the build has no bot match scene");
        runtime.loadSceneNow(scene);
    } catch (const engine::ContentError& e) {
        r.outcome = "error";
        r.error = e.what();
        return r;
    }
    const double start = runtime.time().time;
    r.outcome = "timeout";
    MatchManager* mm = MissionShell::liveAs<MatchManager>();
    while (mm && !runtime.quitRequested()) {
        runtime.stepFrame();
        mm = MissionShell::liveAs<MatchManager>();
        if (!mm) break;
        if (mm->resultsShown()) {
            r.outcome = mm->won() ? "win" : "loss";
            break;
        }
        if (runtime.time().time - start >= options.timeLimit) break;
    }
    // Reached with null both when the scene never had a manager and when it vanished during play;
    // the fields below need a live one.
    if (!mm) {
        r.outcome = "error";
        r.error = "the bot match scene has no match manager";
        return r;
    }
    r.kills = mm->Enemynum;
    r.needed = mm->target();
    r.losses = mm->teamLosses();
    r.deaths = mm->PlayerDeathCount;
    r.gameSeconds = (mm->outcomeDecided() ? mm->outcomeTime() : runtime.time().time) - start;
    r.simulatedSeconds = runtime.time().time - start;
    if (mm->playerSpawn)
        if (auto* bot = mm->playerSpawn->getComponent<MissionBot>()) {
            r.healthPacksUsed = bot->healthPacksUsed;
            r.grenadesThrown = bot->grenadesThrown;
            r.hitPoints = bot->hitPoints();
            r.ranDry = bot->ranDry;
        }
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
    return r;
}

// Counts the missions of both ladders from the game manager's template, without loading a scene.
// On false the two outputs are left untouched.
bool ladderSizes(int& assault, int& sniper) {
    try {
        auto manager = engine::ContentLoader::build(*engine::ContentLoader::loadTemplate("templates/GameManager.json"));
        auto* g = manager->getComponent<GamesManeger>();
        if (!g) return false;
        assault = int(g->gamesMission.size());
        sniper = int(g->SniperMission.size());
        return true;
    } catch (const engine::ContentError& e) {
        engine::Log::error(e.what());
        return false;
    }
}

namespace {

// One running play. From a successful spawnChild until finishChild it holds a process to be waited
// for and the read end of its output pipe.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::string output;
    int mission = 0;
    bool sniper = false;
};

// Starts one headless play with its stdout tied to a new pipe. On false no process is left running
// and both pipe ends are closed, so the caller has nothing to clean up.
bool spawnChild(const BalanceOptions& o, int mission, bool sniper, unsigned long long seed, Child& c) {
    std::vector<std::string> args{o.program, "--headless", "--autoplay", "--mission", std::to_string(mission),
                                  "--mode", sniper ? "sniper" : "assault", "--seed", std::to_string(seed)};
    args.insert(args.end(), o.passArgs.begin(), o.passArgs.end());
    // These pointers lead into the strings of args, so args must be complete before this and stay
    // unchanged until the spawn. The list has to end in a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order: stdout becomes the pipe's write end, the unused
    // read end is closed, and stderr is discarded so log text stays off the terminal.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Returns an error number instead of setting errno, so zero is success. The program is taken
    // as a path; PATH is not searched.
    const int rc = posix_spawn(&c.pid, o.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or the read in finishChild would never see
    // end of file.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return false;
    }
    c.fd = pipeFds[0];
    c.mission = mission;
    c.sniper = sniper;
    return true;
}

// Reads the child's whole answer and waits for it.
void finishChild(Child& c) {
    char buf[4096];
    ssize_t n;
    while ((n = read(c.fd, buf, sizeof buf)) > 0) c.output.append(buf, size_t(n));
    close(c.fd);
    int status = 0;
    // Reaps the process so it does not linger as a zombie. This comes after the reading, since a
    // child stuck on a full pipe would never exit.
    waitpid(c.pid, &status, 0);
}

// Takes a copy to sort. An odd count gives the middle value, an even one the mean of the middle
// two: 1, 2, 3, 4 gives 2.5. Empty input gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

// Plays each chosen mission o.runs times and writes one table row per mission. Returns 1 if a
// child failed to start or gave no readable answer, else 0, whatever the win rates are.
int runBalance(const BalanceOptions& o, std::ostream& out) {
    struct Job {
        int mission;
        bool sniper;
        unsigned long long seed;
    };
    std::vector<Job> jobs;
    for (int ladder = 0; ladder < 2; ++ladder) {
        // The ladders are a bit mask: 1 is assault, 2 is sniper, 3 is both.
        if (!(o.ladders & (1 << ladder))) continue;
        const int count = ladder ? o.sniperMissions : o.assaultMissions;
        // Seeds depend on mission and run, so a table can be repeated. With a base seed of 5,
        // mission 2, run 3 gets 2008, on either ladder.
        for (int m = 0; m < count; ++m)
            for (int k = 0; k < o.runs; ++k) jobs.push_back({m, ladder == 1, o.seed + 1000ull * m + k});
    }
    // Keyed by sniper flag, then mission; false sorts before true, so assault rows print first, in
    // mission order.
    std::map<std::pair<bool, int>, std::vector<AutoplayResult>> results;
    std::vector<Child> running;
    size_t next = 0;
    int failures = 0;
    // Children write one short line and end; they run `jobs` at a time, read in start order.
    while (next < jobs.size() || !running.empty()) {
        // At least one child is allowed even if o.jobs is zero or negative, otherwise the outer
        // loop would never advance.
        while (next < jobs.size() && int(running.size()) < std::max(1, o.jobs)) {
            Child c;
            const Job& j = jobs[next++];
            if (!spawnChild(o, j.mission, j.sniper, j.seed, c)) {
                ++failures;
                // A job that did not start adds no result, so its mission's row shows fewer runs.
                continue;
            }
            running.push_back(std::move(c));
        }
        if (running.empty()) break;
        Child c = std::move(running.front());
        running.erase(running.begin());
        // Blocks until the oldest child ends. Younger ones that finish earlier keep their line in
        // their pipe until their turn.
        finishChild(c);
        AutoplayResult r;
        size_t end = c.output.find('\n');
        // Takes the first line; without a newline, end is npos and the whole output is tried.
        if (!AutoplayResult::parse(c.output.substr(0, end), r)) {
            r.outcome = "error";
            r.mission = c.mission;
            r.sniper = c.sniper;
            ++failures;
        }
        // Filed under the mission that was asked for, so an unreadable answer still counts as a
        // run without a win.
        results[{c.sniper, c.mission}].push_back(r);
    }
    char line[256];
    // "lost dry": runs lost (or out of time) after every gun had run empty.
    out << "mode     mission  runs  win rate  median s  kills/needed  health packs  grenades  lost dry\n";
    for (auto& [key, rs] : results) {
        int wins = 0;
        double kills = 0, packs = 0, grenades = 0;
        int lostDry = 0;
        std::vector<double> times;
        int needed = 0;
        for (auto& r : rs) {
            wins += r.outcome == "win";
            lostDry += r.ranDry && (r.outcome == "loss" || r.outcome == "timeout");
            kills += r.kills;
            packs += r.healthPacksUsed;
            grenades += r.grenadesThrown;
            times.push_back(r.gameSeconds);
            // The largest value reported, so a run that ended in an error before filling it in
            // does not lower the column.
            needed = std::max(needed, r.needed);
        }
        const double n = double(rs.size());
        // Missions are numbered from 1 in the table but from 0 in the code. Three wins in four
        // runs print as 75%.
        std::snprintf(line, sizeof line, "%-8s %7d  %4zu  %7.0f%%  %8.1f  %6.1f/%-5d  %12.2f  %8.2f  %8d\n",
                      key.first ? "sniper" : "assault", key.second + 1, rs.size(), 100.0 * wins / n, median(times),
                      kills / n, needed, packs / n, grenades / n, lostDry);
        out << line;
    }
    if (failures) out << failures << " run(s) failed to start or answer\n";
    return failures ? 1 : 0;
}

}  // namespace sortie
