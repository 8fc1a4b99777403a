#pragma once

namespace sortie {
// Makes the mission play components known to the engine and installs the game's hooks
// into the kit (the kill report).
void registerMissionTypes();
}  // namespace sortie
