#include "platform/kit/CameraRig.h"

#include "platform/engine/render/Camera.h"

namespace kit {

CameraRig* CameraRig::find() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return nullptr;
    // Asked several times a frame, and a look over the camera's components by an interface
    // is a cast for each: the one found stands while it is still there, on that camera.
    static engine::Ref<engine::Camera> lastCamera;
    static engine::Ref<engine::Component> lastRig;
    static CameraRig* rig = nullptr;
    if (lastCamera.get() == cam)
        if (engine::Component* c = lastRig.get(); c && !c->isBeingDestroyed() && &c->gameObject() == &cam->gameObject())
            return rig;
    rig = cam->gameObject().getComponent<CameraRig>();
    lastCamera = cam;
    lastRig = rig ? engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(rig)) : engine::Ref<engine::Component>();
    return rig;
}

}  // namespace kit
