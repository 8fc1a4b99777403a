#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// Writes the local poses of the transforms it drives when one of them is read, so a pose
// nobody looks at is never written (an animator's bones when nothing draws them).
class PoseSource {
public:
    virtual void settlePose() = 0;

protected:
    ~PoseSource() = default;
};

class Transform;

// Told when the world pose of a transform it watches may have changed (its version moved),
// so a cache keeps a list of what to re-read instead of looking over everything it holds.
// Told from inside the change: it notes the transform and changes no pose.
class TransformWatcher {
public:
    TransformWatcher() = default;
    // Watching belongs to the watcher where it stands: copies start out watching nothing.
    TransformWatcher(const TransformWatcher&) {}
    TransformWatcher& operator=(const TransformWatcher&) { return *this; }
    virtual void transformChanged(Transform& t) = 0;
    Transform* watched() const { return watched_; }

protected:
    ~TransformWatcher();

private:
    friend class Transform;
    Transform* watched_ = nullptr;
    TransformWatcher* next_ = nullptr;
};

// Position, rotation and scale relative to the parent; world values derived and cached.
class Transform final : public Component {
    ENGINE_TYPE(Transform)
    static void reflect(TypeBuilder<Transform>& t);
    Transform() = default;
    ~Transform() override;

    Vec3 localPosition() const {
        settle();
        return localPosition_;
    }
    Quat localRotation() const {
        settle();
        return localRotation_;
    }
    Vec3 localScale() const {
        settle();
        return localScale_;
    }
    Vec3 localEulerAngles() const { return math::eulerAngles(localRotation()); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(math::euler(e)); }
    void setLocalPose(Vec3 p, Quat q);  // one invalidation for both

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 e) { setRotation(math::euler(e)); }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    const Mat4& localToWorld() const;
    const Mat4& worldToLocal() const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

    void translate(Vec3 delta) { setPosition(position() + delta); }
    void rotate(Vec3 eulerDegrees);  // about local axes
    void lookAt(Vec3 target, Vec3 up = {0, 1, 0});

    Transform* parent() const;
    void markDirty();  // this and every descendant

    // Bumped whenever the world pose may have changed, so caches (colliders,
    // agents) can tell cheaply whether to re-read it. changeEpoch() moves with
    // every transform's version.
    uint32_t version() const { return version_; }
    static uint64_t changeEpoch() { return changeEpoch_; }
    // Moves whenever any transform's own scale changes: with GameObject::structureEpoch()
    // (a new parent) unchanged, no lossy scale has changed either.
    static uint64_t scaleEpoch() { return scaleEpoch_; }

    // Watchers are told of every version bump of this transform (a parent's move included).
    // A watcher watches one transform at a time: watching another leaves the last.
    void watch(TransformWatcher& w);
    static void unwatch(TransformWatcher& w);

    // What holds this transform's pose back until it is read (null: nothing does).
    void setPoseSource(PoseSource* source) {
        poseSource_ = source;
        ++poseSourceEpoch_;
    }
    PoseSource* poseSource() const { return poseSource_; }
    // Moves whenever any transform is given to (or taken from) a pose source.
    static uint64_t poseSourceEpoch() { return poseSourceEpoch_; }

private:
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Mat4 world_{1};
    mutable Mat4 inverse_{1};  // of world_, made when first asked for after a change
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    mutable bool inverseStale_ = true;
    uint32_t version_ = 1;
    PoseSource* poseSource_ = nullptr;
    TransformWatcher* watchers_ = nullptr;
    void settle() const {
        if (poseSource_) [[unlikely]]
            poseSource_->settlePose();
    }
    static inline uint64_t changeEpoch_ = 1;
    static inline uint64_t scaleEpoch_ = 1;
    static inline uint64_t poseSourceEpoch_ = 1;
    void refresh() const;
};

}  // namespace engine
