#pragma once
// The autoplay bot: sits by the player's input component and plays the mission through
// the same actions and axes a player's thumbs feed (move, look, fire, aim, grenade, use
// of health packs), walking the navmesh toward the enemy and taking cover when hurt.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"

namespace engine {
class Runtime;
}

namespace sortie {

class MissionBot : public engine::Component {
    ENGINE_TYPE(MissionBot)
    static void reflect(engine::TypeBuilder<MissionBot>& t);

    // From then on every gameplay scene that loads gets a bot on its player.
    static void enableAutoplay(engine::Runtime& runtime);
    static bool autoplayEnabled(const engine::Runtime& runtime);

    int healthPacksUsed = 0;
    int grenadesThrown = 0;
    int shotsFired = 0;
    float hitPoints() const;  // the player's, for the autoplay report

    void onFirstFrame() override;
    void onFrame() override;
    void onDisabled() override;
};

}  // namespace sortie
