#include "mission/MissionBot.h"

#include "mission/AutoplaySystem.h"

namespace sortie {

void MissionBot::reflect(engine::TypeBuilder<MissionBot>& t) {
    t.field("healthPacksUsed", &MissionBot::healthPacksUsed).field("grenadesThrown", &MissionBot::grenadesThrown);
}
void MissionBot::enableAutoplay(engine::Runtime& runtime) { runtime.system<AutoplaySystem>(); }
bool MissionBot::autoplayEnabled(const engine::Runtime& runtime) { return runtime.findSystem<AutoplaySystem>() != nullptr; }
float MissionBot::hitPoints() const { return 0; }
void MissionBot::onFirstFrame() {}
void MissionBot::onFrame() {}
void MissionBot::onDisabled() {}

}  // namespace sortie
