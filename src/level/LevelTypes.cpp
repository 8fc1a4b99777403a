/*
 * Registers LevelLoader and LevelView with the engine's type registry in one call.
 */
#include "level/LevelTypes.h"

#include "level/LevelLoader.h"
#include "level/LevelView.h"
#include "platform/engine/Reflection.h"

namespace sortie {

void registerLevelTypes() { engine::registerTypes<LevelLoader, LevelView>(); }

}  // namespace sortie
