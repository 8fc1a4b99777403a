/*
 * Registers a camera with the RenderWorld while it is enabled, and turns its transform and lens
 * fields into matrices. screenRay inverts their product, so its rays agree with that same view and
 * projection.
 */
#include "platform/engine/render/Camera.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/render/RenderWorld.h"

namespace engine {

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.ENGINE_FIELD(Camera, fieldOfView)
        .ENGINE_FIELD(Camera, nearClip)
        .ENGINE_FIELD(Camera, farClip)
        .ENGINE_FIELD(Camera, depth)
        .ENGINE_FIELD(Camera, clear)
        .ENGINE_FIELD(Camera, backgroundColor)
        .ENGINE_FIELD(Camera, cullingMask)
        .ENGINE_FIELD(Camera, viewport);
}

void Camera::onEnabled() { runtime().system<RenderWorld>().add(this); }
void Camera::onDisabled() { runtime().system<RenderWorld>().remove(this); }

Camera* Camera::main() {
    if (!Runtime::hasCurrent()) return nullptr;
    RenderWorld* w = Runtime::current().findSystem<RenderWorld>();
    return w ? w->mainCamera() : nullptr;
}

Mat4 Camera::viewMatrix() const {
    // Rigid inverse: scale on a camera would only distort the view.
    Mat4 r = glm::mat4_cast(glm::inverse(transform().rotation()));
    return r * glm::translate(Mat4(1), -transform().position());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Near stays above zero and far beyond near, as the projection divides by their difference:
    // nearClip 5 with farClip 2 gives 5 and 5.01.
    float n = std::max(nearClip, 0.001f), f = std::max(farClip, n + 0.01f);
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), std::max(aspect, 0.01f), n, f);
}

void Camera::screenRay(Vec2 point, float aspect, Vec3& origin, Vec3& direction) const {
    Mat4 inv = glm::inverse(projectionMatrix(aspect) * viewMatrix());
    // Screen y grows downward, clip y upward: the top left (0, 0) becomes (-1, 1).
    Vec2 ndc(point.x * 2 - 1, 1 - point.y * 2);
    // Depths -1 and 1 are this projection's near and far planes, so the ray starts on the near
    // plane, not at the camera.
    Vec4 a = inv * Vec4(ndc, -1, 1), b = inv * Vec4(ndc, 1, 1);
    origin = Vec3(a) / a.w;
    direction = glm::normalize(Vec3(b) / b.w - origin);
}

}  // namespace engine
