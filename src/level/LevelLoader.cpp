#include "level/LevelLoader.h"

#include "level/LevelBuilder.h"
#include "level/LevelParser.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/nav/NavigationWorld.h"

namespace sortie {

void LevelLoader::reflect(engine::TypeBuilder<LevelLoader>& t) {
    t.ENGINE_FIELD(LevelLoader, level).method("Build", &LevelLoader::Build);
}

void LevelLoader::onEnabled() { Build(); }

// A scene can only point at objects that exist when it loads: the root's own authored
// children ("EnemyTeam", "Respawn"...) stand in for the level's teams and points, so
// the teams' soldiers move into them and the points lend them their places.
void LevelLoader::adoptIntoAuthored(const LevelData& data, engine::GameObject& made) {
    for (auto& n : data.npcs) {
        if (n.group == "NPCs") continue;
        engine::GameObject* authored = gameObject().find(n.group);
        engine::GameObject* built = made.find(n.group);
        if (!authored || !built || authored == built) continue;
        while (!built->children().empty()) built->children().front()->setParent(authored, true);
    }
    if (engine::GameObject* points = made.find("Points"))
        for (auto& p : points->children())
            if (engine::GameObject* authored = gameObject().find(p->name())) {
                authored->transform().setPosition(p->transform().position());
                authored->transform().setRotation(p->transform().rotation());
            }
}

bool LevelLoader::Build() {
    if (tried_) return built_;
    tried_ = true;
    engine::Runtime& rt = runtime();
    try {
        LevelData data = LevelParser::read(level);
        LevelBuilder::settle(data);
        // Agents that wake with the level wait for its mesh rather than the old one.
        auto& nav = rt.system<engine::NavigationWorld>();
        nav.geometryChanged();
        engine::GameObject* start = gameObject().find("PlayerStart");
        if (!start) start = &rt.createObject("PlayerStart", &gameObject());
        start->transform().setPosition(data.playerStart);
        start->transform().setEulerAngles({0, data.playerYaw, 0});
        engine::GameObject& made = LevelBuilder::build(rt, data, gameObject());
        adoptIntoAuthored(data, made);
        made.setActive(true);
        nav.refresh();
        hostiles_ = data.hostileCount();
        built_ = true;
        engine::Log::info("Level " + level + " (" + data.title + ") built: " + std::to_string(data.npcs.size()) +
                          " soldiers, navmesh " + (nav.lastBakeFromCache() ? "from the cache" : "baked"));
    } catch (const engine::ContentError& e) {
        error_ = e.what();
        engine::Log::error(std::string("Level not built: ") + e.what());
    }
    return built_;
}

}  // namespace sortie
