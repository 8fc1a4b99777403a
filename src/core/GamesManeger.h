#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace sortie {

// Carries the mission tables, the mode and the outcome across scene loads,
// and is the one place that starts the gameplay scene.
class GamesManeger : public engine::Component {
    ENGINE_TYPE(GamesManeger)
    static void reflect(engine::TypeBuilder<GamesManeger>& t);

    // The numeric values are indexes into the EnumNames list at the end, so both must keep the
    // same order.
    enum class Modestype { AssultsMission = 0, SniperMission = 1, Multiplayer = 2 };

    struct GamesMission {
        static constexpr std::string_view kTypeName = "GamesMission";
        static void reflect(engine::TypeBuilder<GamesMission>& t);
        std::string MissionName;
        int missionnum = 0;
        Modestype modes = Modestype::AssultsMission;
        int Xp = 0;
        int Coins = 0;
        bool isLock = false;
        std::string Objective;
        int NoofEnemy = 0;
    };

    struct MatchTarget {
        static constexpr std::string_view kTypeName = "MatchTarget";
        static void reflect(engine::TypeBuilder<MatchTarget>& t);
        std::string MatchName;
        Modestype modes = Modestype::Multiplayer;
        int perkillXp = 0;
        int WinXp = 0;
        int Coins = 0;
        std::string Objective;
        int NoofEnemy = 0;
    };

    std::vector<GamesMission> gamesMission;
    std::vector<GamesMission> SniperMission;
    MatchTarget TdmMatch;
    bool isWin = false;
    bool IsLoss = false;
    bool isSniper = false;
    bool isAssault = false;
    bool ISGamePlay = false;
    static engine::Ref<GamesManeger> Instance;

    void onCreated() override;
    void LoadLevel();
    // Opens every mission whose unlock key holds 1, in both ladders: the stored marks are
    // the truth, whichever scene asks.
    void readUnlockMarks();

    // Scenes are loaded by number here, so reordering the scene list changes what LoadLevel()
    // opens.
    static constexpr int kGameplayScene = 2;
};

}  // namespace sortie

template <>
struct engine::EnumNames<sortie::GamesManeger::Modestype> {
    // Position is the value: Multiplayer is 2 and reads names[2]. A new mode needs its name added
    // and the array size raised.
    static constexpr std::array<std::string_view, 3> names{"AssultsMission", "SniperMission", "Multiplayer"};
};
