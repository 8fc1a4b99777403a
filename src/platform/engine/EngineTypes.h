#pragma once

namespace engine {
// Makes the engine's content-placeable component types known by name.
void registerEngineTypes();
}  // namespace engine
