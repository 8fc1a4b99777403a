#pragma once
// Makes the player camera's component types known to content by name.

namespace sortie {
void registerCameraTypes();
}
