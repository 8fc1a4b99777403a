#pragma once
// Headless autoplay: one mission played by the bot as fast as the machine allows, and
// the balance run that plays every mission several times in parallel processes.
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace sortie {

struct AutoplayOptions {
    int mission = -1;        // -1: the stored mission of the chosen ladder
    bool sniper = false;     // the sniper ladder instead of the assault one
    double timeLimit = 900;  // game seconds before the run counts as a timeout
};

struct AutoplayResult {
    int mission = 0;
    bool sniper = false;
    std::string outcome;  // "win", "loss", "timeout" or "error"
    int kills = 0, needed = 0;
    double gameSeconds = 0, wallSeconds = 0;
    // Game time stepped through, the results' wait after the outcome included: the same
    // span the wall time covers (not in the JSON line).
    double simulatedSeconds = 0;
    int healthPacksUsed = 0, grenadesThrown = 0;
    bool ranDry = false;  // every gun the player carried was empty at some moment
    float hitPoints = 0;
    bool match = false;  // the bot match: kills are the player's side's, losses the other
    int losses = 0, deaths = 0;
    std::string error;

    std::string json() const;
    static bool parse(const std::string& line, AutoplayResult& out);
};

// Loads the gameplay scene with the mission and lets the bot play it to its outcome.
AutoplayResult playMission(engine::Runtime& runtime, const AutoplayOptions& options);

// Loads the bot match scene and lets the bot play the player's part to the match's outcome.
AutoplayResult playMatch(engine::Runtime& runtime, const AutoplayOptions& options);

struct BalanceOptions {
    std::string program;  // this executable
    std::vector<std::string> passArgs;  // flags every child gets (content, frame time)
    int runs = 1;
    int jobs = 4;
    int ladders = 3;  // bit 0 assault, bit 1 sniper
    int assaultMissions = 24, sniperMissions = 10;
    unsigned long long seed = 1;
};

// The number of missions of each ladder, read from the game manager's template.
bool ladderSizes(int& assault, int& sniper);

// Plays every mission `runs` times, `jobs` processes at once, and prints the table.
int runBalance(const BalanceOptions& options, std::ostream& out);

}  // namespace sortie
