/*
 * Stores a local pose and derives the world matrix and rotation from the parent chain only when
 * they are read. A setter settles any held-back pose, stores the new value and calls markDirty,
 * which bumps the version, tells watchers and spreads to descendants. The next world read goes
 * through refresh, which brings the parent up to date first. World setters convert into the
 * parent's space and use the local setters, so invalidation has one path.
 */
#include "platform/engine/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"

namespace engine {

void Transform::reflect(TypeBuilder<Transform>& t) {
    t.property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
        .property("localScale", &Transform::localScale, &Transform::setLocalScale)
        .property("position", &Transform::position, &Transform::setPosition)
        .property("rotation", &Transform::rotation, &Transform::setRotation)
        .property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
        .property("forward", &Transform::forward);
}

TransformWatcher::~TransformWatcher() { Transform::unwatch(*this); }

Transform::~Transform() {
    // Watchers can outlive the transform. Clearing watched_ makes their later unwatch return at
    // once instead of walking a list in freed memory.
    for (TransformWatcher* w = watchers_; w;) {
        TransformWatcher* next = w->next_;
        w->watched_ = nullptr;
        w->next_ = nullptr;
        w = next;
    }
}

void Transform::watch(TransformWatcher& w) {
    // Watching the same transform again keeps the watcher's place in the order.
    if (w.watched_ == this) return;
    unwatch(w);
    // At the end: watchers are told in the order they came.
    TransformWatcher** at = &watchers_;
    while (*at) at = &(*at)->next_;
    *at = &w;
    w.watched_ = this;
}

void Transform::unwatch(TransformWatcher& w) {
    Transform* t = w.watched_;
    if (!t) return;
    // Walks the links rather than the nodes, so removing the first watcher needs no special case.
    for (TransformWatcher** at = &t->watchers_; *at; at = &(*at)->next_)
        if (*at == &w) {
            *at = w.next_;
            break;
        }
    w.watched_ = nullptr;
    w.next_ = nullptr;
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

void Transform::markDirty() {
    // A dirty transform's descendants are dirty too, so bulk edits stop here.
    if (dirty_) return;
    // Only refresh clears this flag. After a world read, three edits in a row move version_ by 1
    // and tell watchers once; a cache has to read the world pose again to hear of the next change.
    dirty_ = true;
    ++version_;
    ++changeEpoch_;
    for (TransformWatcher* w = watchers_; w; w = w->next_) w->transformChanged(*this);
    for (auto& c : gameObject().children()) c->transform().markDirty();
}

// Setting what is already there changes nothing: no new version, so nothing downstream
// (colliders, agents, children) re-reads a pose that did not move.
void Transform::setLocalPosition(Vec3 p) {
    settle();  // a pose held back must not land over this one later
    if (p == localPosition_) return;
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(Quat q) {
    settle();
    // Normalized before the comparison, so a scaled copy of the current rotation can still count
    // as no change.
    q = glm::normalize(q);
    if (q == localRotation_) return;
    localRotation_ = q;
    markDirty();
}
void Transform::setLocalPose(Vec3 p, Quat q) {
    settle();
    q = glm::normalize(q);
    if (p == localPosition_ && q == localRotation_) return;
    localPosition_ = p;
    localRotation_ = q;
    markDirty();
}
void Transform::setLocalScale(Vec3 s) {
    settle();
    if (s == localScale_) return;
    localScale_ = s;
    // Counted here because markDirty returns early on a transform that is already dirty, and the
    // scale has changed all the same.
    ++scaleEpoch_;
    markDirty();
}

void Transform::refresh() const {
    settle();
    if (!dirty_) return;
    // translate * rotate * scale written out: the rotation's columns scaled, the position
    // last. The same numbers as the three products, for a fraction of the work.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const Mat4 local(Vec4(r[0] * localScale_.x, 0), Vec4(r[1] * localScale_.y, 0), Vec4(r[2] * localScale_.z, 0),
                     Vec4(localPosition_, 1));
    inverseStale_ = true;
    if (Transform* p = parent()) {
        // Reading the parent refreshes it first, so a clean transform has clean ancestors. The
        // early return in markDirty relies on that.
        world_ = p->localToWorld() * local;
        worldRotation_ = glm::normalize(p->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const Mat4& Transform::localToWorld() const {
    refresh();
    return world_;
}

const Mat4& Transform::worldToLocal() const {
    refresh();
    if (inverseStale_) {
        inverse_ = glm::inverse(world_);
        inverseStale_ = false;
    }
    return inverse_;
}

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale();
    // Multiplies scales axis by axis and ignores rotations between levels: (2, 1, 1) under (3, 1,
    // 1) gives (6, 1, 1).
    for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale();
    return s;
}

void Transform::setPosition(Vec3 p) {
    // With an unrotated, unscaled parent at x = 10, a world x of 12 is stored as local x = 2.
    if (Transform* parentT = parent()) setLocalPosition(Vec3(parentT->worldToLocal() * Vec4(p, 1)));
    else setLocalPosition(p);
}

void Transform::setRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    if (Transform* parentT = parent()) setLocalRotation(glm::inverse(parentT->rotation()) * q);
    else setLocalRotation(q);
}

Vec3 Transform::transformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
Vec3 Transform::inverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }

void Transform::rotate(Vec3 eulerDegrees) { setLocalRotation(localRotation() * math::euler(eulerDegrees)); }

void Transform::lookAt(Vec3 target, Vec3 upv) { setRotation(math::lookRotation(target - position(), upv)); }

}  // namespace engine
