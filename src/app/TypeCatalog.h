#pragma once

namespace sortie {
// Makes every component type that content may name known to the engine.
void registerAllTypes();
}  // namespace sortie
