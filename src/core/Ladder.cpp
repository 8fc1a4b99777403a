/*
 * Binds each mission ladder to its table and its stored values, so callers handle both kinds
 * through the same members. A Ladder only points into the manager and must not outlive it. The
 * default one has null function pointers, so check empty() before calling them.
 */
#include "core/Ladder.h"

#include "core/GlobalValue.h"
#include "menu/MenuWidgets.h"

namespace sortie {

Ladder Ladder::assault(GamesManeger& g) {
    // Values follow the struct's field order. Each accessor is named twice because the field's
    // type picks the reader or the writer overload.
    return {&g.gamesMission,           &GlobalValue::Assaultmission,     &GlobalValue::Assaultmission,
            &GlobalValue::TempAssaultmission, &GlobalValue::TempAssaultmission, &GlobalValue::AssultsMissionsunlock,
            "Assaultmission",           "TempAssaultmission"};
}

Ladder Ladder::sniper(GamesManeger& g) {
    return {&g.SniperMission,          &GlobalValue::Snipermission,      &GlobalValue::Snipermission,
            &GlobalValue::TempSnipermission, &GlobalValue::TempSnipermission, &GlobalValue::SniperMissionsunlock,
            "Snipermission",            "TempSnipermission"};
}

Ladder Ladder::of(GamesManeger& g, GamesManeger::Modestype mode) {
    switch (mode) {
        case GamesManeger::Modestype::AssultsMission: return assault(g);
        case GamesManeger::Modestype::SniperMission: return sniper(g);
        case GamesManeger::Modestype::Multiplayer: break;
    }
    return {};
}

Ladder Ladder::played() {
    GamesManeger* g = GamesManeger::Instance.get();
    if (!g) return {};
    if (g->isAssault) return assault(*g);
    if (g->isSniper) return sniper(*g);
    return {};
}

int Ladder::storedMission() const {
    if (empty()) return 0;
    const int stored = current();
    const int index = widgets::storedIndex(stored, table->size(), what);
    // Writes only when the index was corrected, so a valid mission costs no store write.
    if (index != stored) setCurrent(index);
    return index;
}

int Ladder::furthestMission() const {
    // Unlike storedMission, this leaves an out-of-range stored value as it is.
    return empty() ? 0 : widgets::storedIndex(furthest(), table->size(), furthestWhat);
}

}  // namespace sortie
