#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/AnimatorController.h"

namespace engine {

// Plays a controller's state machine on the parts of its object's model: each
// model node drives the descendant object of the same name (made when missing).
// Steps at the start of the late frame, after every per-frame update. While nothing but
// bare transforms hangs from the parts (no renderer, collider or attachment), the pose is
// written only when one of them is read.
class Animator final : public Component, public PoseSource {
    ENGINE_TYPE(Animator)
    static void reflect(TypeBuilder<Animator>& t);

    // False (and one log line) when the file cannot be used.
    bool setController(const std::string& contentPath);
    void useController(AnimatorControllerRef controller);
    const AnimatorController* controller() const { return controller_.get(); }
    AnimatorControllerRef controllerAsset() const { return controller_; }
    // Plays the controller's clips from another model with the same node names.
    void setModel(ModelAssetRef model);
    ModelAssetRef modelAsset() const { return model_; }

    int parameterId(std::string_view name) const;  // -1 when it has none of that name
    void setInteger(std::string_view name, int value);
    void setFloat(std::string_view name, float value);
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    int getInteger(std::string_view name) const;
    float getFloat(std::string_view name) const;
    bool getBool(std::string_view name) const;
    bool isTriggerSet(std::string_view name) const;
    void setParameter(int id, float value);  // by id: the per-frame path
    float parameter(int id) const;

    void play(std::string_view state, float normalizedTime = 0);
    void crossFade(std::string_view state, float duration);
    std::string_view currentState() const;
    std::string_view nextState() const;  // empty unless fading
    bool isInState(std::string_view state) const { return currentState() == state; }
    bool isInTransition() const { return fading_; }
    float normalizedTime() const;  // of the current state; whole loops count up

    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    bool createMissingParts() const { return createMissingParts_; }
    void setCreateMissingParts(bool on) { createMissingParts_ = on; }
    // Off for a model whose owner times its own footsteps and shots: the controller's events
    // then have nobody to reach and are not sent.
    bool sendsEvents() const { return sendEvents_; }
    void setSendEvents(bool on) { sendEvents_ = on; }

    // Finds (or makes) the model's parts now, e.g. on an object built ahead and kept
    // switched off, so switching it on later makes nothing.
    void prepare() {
        if (!bound_) bind();
    }

    // One step of dt seconds (the late frame calls it with the frame's time).
    void update(float dt);

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onLateFrame() override;
    void settlePose() override;
    ~Animator() override;

private:
    struct Playing {
        int state = -1;
        float time = 0;  // seconds, counting up through loops
        bool fresh = false;  // just entered: events at time 0 are due
    };
    void setIntegerNamed(const std::string& name, int value);
    void setFloatNamed(const std::string& name, float value);
    void setBoolNamed(const std::string& name, bool value);
    void setTriggerNamed(const std::string& name);
    void resetTriggerNamed(const std::string& name);
    int getIntegerNamed(const std::string& name) const;
    void playNamed(const std::string& name);
    void bind();
    void reset();
    void enter(Playing& p, int state, float time);
    void startTransition(int to, float duration);
    float stateSpeed(int state) const;
    float clipLength(int state) const;
    float normalized(const Playing& p) const;
    bool conditionsHold(const AnimatorController::Transition& t) const;
    void advance(Playing& p, float dt);
    void fireEvents(const Playing& p, float from, float to);
    void applyPose(const Playing& current, const Playing& next, float weight);
    // Marks the transforms below the parts as this animator's to settle; false when
    // something there reads poses of its own accord (then they are written at once).
    bool holdBack();
    void releaseParts();
    int idOrWarn(std::string_view name, AnimParamType type) const;

    AnimatorControllerRef controller_;
    ModelAssetRef model_;  // the controller's unless set
    std::vector<int> stateClips_;
    std::vector<int> stateUpperClips_;            // per state: the upper-body clip, or -1
    std::vector<std::vector<int>> stateUpper_;    // per state: the nodes that clip moves
    float speed_ = 1;
    bool createMissingParts_ = true;
    bool sendEvents_ = true;
    bool bound_ = false;

    std::vector<float> values_;
    Playing current_, next_;
    bool fading_ = false;
    float fadeTime_ = 0, fadeDuration_ = 0;

    std::vector<Ref<Transform>> parts_;  // per model node
    std::vector<uint8_t> isPart_;        // per node of parts_: whose parent is not a part too
    std::vector<Ref<Transform>> held_;   // transforms told to settle with this animator
    std::vector<Transform*> heldRaw_;    // the same, good while the object trees are unchanged
    uint64_t heldEpoch_ = 0;             // GameObject::structureEpoch() of the last walk
    uint64_t heldSourceEpoch_ = 0;       // Transform::poseSourceEpoch() when the parts were last found ours
    bool holding_ = false;
    std::vector<GameObject*> walk_;
    // The pose last stepped to and not yet written.
    bool posePending_ = false;
    Playing heldCurrent_, heldNext_;
    float heldWeight_ = 0;
    std::vector<int> animated_;          // nodes some clip moves
    std::vector<uint8_t> scaled_;        // per node: some clip scales it
    std::vector<Vec3> ta_, tb_, sa_, sb_;
    std::vector<Quat> ra_, rb_, ru_;
    std::vector<Vec3> tu_, su_;
    const std::vector<Value> noArgs_{};
    std::vector<Value> eventArgs_;
};

}  // namespace engine
