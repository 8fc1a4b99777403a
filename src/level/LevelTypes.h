#pragma once
// Registers the level components by name for content and the driver.

namespace sortie {

void registerLevelTypes();

}  // namespace sortie
