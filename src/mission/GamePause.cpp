#include "mission/GamePause.h"

#include "platform/engine/Runtime.h"

namespace sortie {

void GamePause::onEnabled() { runtime().time().timeScale = 0.0f; }

// Leaving the scene from the pause screen must not leave the next scene frozen.
void GamePause::onDisabled() { runtime().time().timeScale = 1.0f; }

}  // namespace sortie
