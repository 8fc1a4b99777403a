#pragma once

namespace engine {

// Makes the physics, navigation and animation components known to content by name.
void registerSimulationTypes();

}  // namespace engine
