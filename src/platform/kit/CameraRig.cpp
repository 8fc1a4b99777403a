#include "platform/kit/CameraRig.h"

#include "platform/engine/render/Camera.h"

namespace kit {

CameraRig* CameraRig::find() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return nullptr;
    return cam->gameObject().getComponent<CameraRig>();
}

}  // namespace kit
