#pragma once
// Sits on a level's root in a scene: builds the level from its file the first time
// the root is switched on, moves the "PlayerStart" child to the level's start, and
// has the navmesh rebaked for the level now in play.
#include <string>

#include "level/LevelData.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

namespace sortie {

class LevelLoader : public engine::Component {
    ENGINE_TYPE(LevelLoader)
    static void reflect(engine::TypeBuilder<LevelLoader>& t);

    std::string level;  // content path of the level file, "levels/assault01.lvl"

    // Builds now if not built yet; false (and one log line) when the level is broken.
    bool Build();
    bool built() const { return built_; }
    const std::string& error() const { return error_; }
    int hostileCount() const { return hostiles_; }

    void onEnabled() override;

private:
    void adoptIntoAuthored(const LevelData& data, engine::GameObject& made);
    bool built_ = false, tried_ = false;
    std::string error_;
    int hostiles_ = 0;
};

}  // namespace sortie
