/*
 * Registers both camera component types with the engine's reflection in one call.
 */
#include "camera/CameraTypes.h"

#include "camera/CameraControl.h"
#include "camera/PlayerCamera.h"
#include "platform/engine/Reflection.h"

namespace sortie {

void registerCameraTypes() { engine::registerTypes<CameraControl, PlayerCamera>(); }

}  // namespace sortie
