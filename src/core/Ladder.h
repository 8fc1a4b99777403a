#pragma once
// A mission ladder, assault or sniper: its table in the game manager and the stored
// values that walk it (the mission played next, the furthest reached, the unlock marks).
#include <string>
#include <vector>

#include "core/GamesManeger.h"

namespace sortie {

struct Ladder {
    std::vector<GamesManeger::GamesMission>* table = nullptr;
    int (*current)() = nullptr;  // the mission played next
    void (*setCurrent)(int) = nullptr;
    int (*furthest)() = nullptr;  // the highest unlocked
    void (*setFurthest)(int) = nullptr;
    const std::string* unlockPrefix = nullptr;
    const char* what = "";          // the stored names, for the warnings
    const char* furthestWhat = "";

    static Ladder assault(GamesManeger& g);
    static Ladder sniper(GamesManeger& g);
    // The ladder of `mode`; none for the bot match.
    static Ladder of(GamesManeger& g, GamesManeger::Modestype mode);
    // The ladder the game's flags name (assault first); none outside the two.
    static Ladder played();

    bool empty() const { return !table || table->empty(); }
    // The stored mission; a value outside the table plays entry 0 and is stored so, so
    // the results and the unlock see the mission that was played.
    int storedMission() const;
    // The highest unlocked mission as a place in the table (entry 0 when out of it).
    int furthestMission() const;
};

}  // namespace sortie
