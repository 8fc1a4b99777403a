/*
 * Plays the states of an animator controller on a tree of game objects. bind() matches the model's
 * nodes to objects by name and sizes the working buffers; after that, each late frame update()
 * picks a transition, advances the playing states, fires their events and works out the blend
 * weight. The pose is then either written at once or, when nothing but transforms hangs below the
 * parts, kept pending until one of them is read. Changing the controller or model clears bound_,
 * and the next bind starts again from default parameters and the default state.
 */
#include "platform/engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace engine {

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.property("controller", &Animator::controllerAsset, &Animator::useController)
        .property("model", &Animator::modelAsset, &Animator::setModel)
        .field("speed", &Animator::speed_)
        .field("createMissingParts", &Animator::createMissingParts_)
        .field("sendEvents", &Animator::sendEvents_)
        .method("SetInteger", &Animator::setIntegerNamed)
        .method("SetFloat", &Animator::setFloatNamed)
        .method("SetBool", &Animator::setBoolNamed)
        .method("SetTrigger", &Animator::setTriggerNamed)
        .method("ResetTrigger", &Animator::resetTriggerNamed)
        .method("GetInteger", &Animator::getIntegerNamed)
        .method("Play", &Animator::playNamed)
        .executionOrder(-10000);  // first of the late frame: later hooks see this frame's pose
}

// Reflection passes owned strings.
void Animator::setIntegerNamed(const std::string& n, int v) { setInteger(n, v); }
void Animator::setFloatNamed(const std::string& n, float v) { setFloat(n, v); }
void Animator::setBoolNamed(const std::string& n, bool v) { setBool(n, v); }
void Animator::setTriggerNamed(const std::string& n) { setTrigger(n); }
void Animator::resetTriggerNamed(const std::string& n) { resetTrigger(n); }
int Animator::getIntegerNamed(const std::string& n) const { return getInteger(n); }
void Animator::playNamed(const std::string& n) { play(n); }

// ---------------------------------------------------------------------------
// Setup

bool Animator::setController(const std::string& contentPath) {
    try {
        // load() throws before useController() is entered, so a file that fails to load leaves the
        // present controller playing.
        useController(AnimatorController::load(contentPath));
        return true;
    } catch (const ContentError& e) {
        Log::error(std::string("Animator on '") + gameObject().name() + "': " + e.what());
        return false;
    }
}

void Animator::useController(AnimatorControllerRef controller) {
    controller_ = std::move(controller);
    bound_ = false;
    // While inactive, only bound_ is cleared; onEnabled(), update(), play() or crossFade() binds
    // later.
    if (isActiveAndEnabled()) bind();
}

void Animator::setModel(ModelAssetRef model) {
    model_ = std::move(model);
    bound_ = false;
    if (isActiveAndEnabled()) bind();
}

void Animator::onEnabled() {
    if (!bound_) bind();
}

// A switched-off animator leaves its last pose on the parts, as if written at once.
void Animator::onDisabled() {
    // Written before the parts are let go: once they no longer name this animator as their pose
    // source, reading them would not bring the pending pose in.
    settlePose();
    releaseParts();
}
void Animator::onDestroyed() {
    settlePose();
    releaseParts();
}
// Transforms hold a plain pointer to their pose source, so none may go on pointing here after
// destruction.
Animator::~Animator() { releaseParts(); }

void Animator::settlePose() {
    if (!posePending_) return;
    // Cleared before the writing starts, so if a part is read during applyPose() the nested call
    // returns here at once instead of recursing.
    posePending_ = false;
    applyPose(heldCurrent_, heldNext_, heldWeight_);
}

// Lets go only of transforms that still exist and still name this animator; a part another
// animator has since taken keeps its new source.
void Animator::releaseParts() {
    for (auto& r : held_)
        if (Transform* t = r.get(); t && t->poseSource() == this) t->setPoseSource(nullptr);
    held_.clear();
    heldRaw_.clear();
    heldEpoch_ = 0;
    holding_ = false;
}

// Decides whether this frame's pose may wait for a reader. It may when every object in the part
// trees carries nothing but its transform; any other component could depend on the pose, so it is
// then written at once. The answer is remembered until the object structure changes or a part gets
// another pose source.
bool Animator::holdBack() {
    // Trees as they were at the last walk: the same answer, unless another animator took a part.
    // No part given to anyone since they were last found ours: still ours, no look needed.
    if (heldEpoch_ == GameObject::structureEpoch()) {
        if (heldSourceEpoch_ == Transform::poseSourceEpoch()) return holding_;
        bool mine = true;
        // After a walk that found a watcher this list is empty, so mine stays true and the
        // remembered answer, false, is returned.
        for (Transform* t : heldRaw_) mine = mine && t->poseSource() == this;
        if (mine) {
            heldSourceEpoch_ = Transform::poseSourceEpoch();
            return holding_;
        }
    }
    releaseParts();
    heldEpoch_ = GameObject::structureEpoch();
    walk_.clear();
    for (size_t i = 0; i < parts_.size(); ++i)
        if (isPart_[i] && parts_[i]) walk_.push_back(&parts_[i]->gameObject());
    bool watched = false;
    while (!walk_.empty() && !watched) {
        GameObject* o = walk_.back();
        walk_.pop_back();
        if (o->components().size() > 1) watched = true;  // more than its transform
        held_.emplace_back(o->transform());
        for (auto& ch : o->children()) walk_.push_back(ch.get());
    }
    if (watched) {
        // No pose source has been set yet at this point, so dropping the list is all the undoing
        // needed.
        held_.clear();
        return false;
    }
    for (auto& r : held_) {
        r->setPoseSource(this);
        heldRaw_.push_back(r.get());
    }
    holding_ = true;
    // Read after the loop, because each setPoseSource() moves the epoch; an earlier reading would
    // make the next frame check all parts for nothing.
    heldSourceEpoch_ = Transform::poseSourceEpoch();
    return true;
}

// Triggers start unset whatever default the controller gives them; the other parameters take
// theirs. Without states, current_ is left with no state and update() does nothing.
void Animator::reset() {
    values_.clear();
    if (controller_)
        for (auto& p : controller_->parameters) values_.push_back(p.type == AnimParamType::Trigger ? 0.f : p.defaultValue);
    fading_ = false;
    current_ = {};
    next_ = {};
    if (controller_ && !controller_->states.empty()) enter(current_, controller_->defaultState, 0);
}

// Rebuilds everything derived from the controller and model: clip indices per state, upper-body
// node lists, the node-to-object match and the sampling buffers. The per-state lists run parallel
// to controller_->states and the per-node lists to model.nodes, so each gets an entry even where a
// lookup fails.
void Animator::bind() {
    settlePose();  // with the parts it was stepped for
    releaseParts();
    // Set before the check for a controller, so an animator without one does not bind again every
    // frame.
    bound_ = true;
    parts_.clear();
    animated_.clear();
    stateClips_.clear();
    stateUpperClips_.clear();
    stateUpper_.clear();
    if (!controller_) {
        reset();
        return;
    }
    // The animator's own model takes precedence; clips are looked up there by name, so one
    // controller can drive several models.
    const ModelAsset& model = model_ ? *model_ : *controller_->model;
    for (auto& s : controller_->states) {
        int clip = model.clipIndex(s.clip);
        if (clip < 0)
            Log::error("Animator on '" + gameObject().name() + "': " + model.path + " has no clip '" + s.clip +
                       "' for state '" + s.name + "'");
        // A missing clip is kept as -1 to hold the state's place; such a state has length 0 and
        // shows the rest pose.
        stateClips_.push_back(clip);
    }
    size_t n = model.nodes.size();
    // Upper-body layers: the clip (looked up in the model played) and the subtrees it drives.
    for (auto& s : controller_->states) {
        int clip = s.upperClip.empty() ? -1 : model.clipIndex(s.upperClip);
        if (!s.upperClip.empty() && clip < 0)
            Log::error("Animator on '" + gameObject().name() + "': " + model.path + " has no clip '" + s.upperClip +
                       "' for the upper body of state '" + s.name + "'");
        stateUpperClips_.push_back(clip);
        // Marks the named bones and everything below them. With bone 2 named, node 5 under 2 and
        // node 7 under 5, the pass marks 5 from 2 and then 7 from 5.
        std::vector<uint8_t> in(n, 0);
        for (auto& bone : s.upperBones)
            if (int b = model.findNode(bone); b >= 0) in[size_t(b)] = 1;
        // Parents come before children: one pass marks every subtree.
        for (size_t i = 0; i < n; ++i)
            if (model.nodes[i].parent >= 0 && in[size_t(model.nodes[i].parent)]) in[i] = 1;
        std::vector<int> nodes;
        if (clip >= 0)
            for (size_t i = 0; i < n; ++i)
                if (in[i]) nodes.push_back(int(i));
        stateUpper_.push_back(std::move(nodes));
    }
    parts_.resize(n);
    scaled_.assign(n, 0);
    // Nodes that some clip of this controller has a channel for. Only these enter animated_, so
    // parts no clip moves are never written.
    std::vector<uint8_t> moved(n, 0);
    auto mark = [&](int c) {
        if (c >= 0)
            for (auto& ch : model.clips[size_t(c)].channels) {
                moved[size_t(ch.node)] = 1;
                if (ch.path == AnimationChannel::Path::Scale) scaled_[size_t(ch.node)] = 1;
            }
    };
    for (int c : stateClips_) mark(c);
    for (int c : stateUpperClips_) mark(c);
    for (size_t i = 0; i < n; ++i) {
        const ModelAsset::Node& node = model.nodes[i];
        // Parents come first in the node list, so the parent's part is already settled here. A
        // root, or a node whose parent found no object, is looked for under the animator itself.
        GameObject* under = node.parent >= 0 && parts_[size_t(node.parent)] ? &parts_[size_t(node.parent)]->gameObject()
                                                                            : &gameObject();
        // Same name under the parent's part first, then anywhere below the animator.
        GameObject* found = nullptr;
        for (auto& ch : under->children())
            if (ch->name() == node.name) found = ch.get();
        if (!found) {
            // The search takes in the whole tree below the animator, so parts that were moved
            // under other objects are still found.
            std::vector<GameObject*> stack{&gameObject()};
            while (!stack.empty() && !found) {
                GameObject* o = stack.back();
                stack.pop_back();
                for (auto& ch : o->children()) {
                    if (ch->name() == node.name) found = ch.get();
                    stack.push_back(ch.get());
                }
            }
        }
        // Created parts start in the model's rest pose and on the animator's layer. Without this
        // option the node keeps an empty reference and is skipped when posing.
        if (!found && createMissingParts_ && gameObject().scene()) {
            found = &runtime().createObject(node.name, under);
            found->setLayer(gameObject().layer());
            found->transform().setLocalPose(node.translation, node.rotation);
            found->transform().setLocalScale(node.scale);
        }
        if (found) {
            parts_[i] = Ref<Transform>(found->transform());
            if (moved[i]) animated_.push_back(int(i));
        }
    }
    // The tops of the part trees: the walk for watchers starts there and meets each part once.
    isPart_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!parts_[i]) continue;
        GameObject* up = parts_[i]->gameObject().parent();
        bool underPart = false;
        for (size_t k = 0; k < n && !underPart; ++k) underPart = parts_[k] && &parts_[k]->gameObject() == up;
        // Flags only the tops of the part trees: parts whose parent object is not a part itself.
        // Flagging the others too would make holdBack() visit their subtrees twice.
        isPart_[i] = !underPart;
    }
    // Scratch poses, one entry per node: the a set for the current state, b for the next one and u
    // for an upper-body clip. Sized here so that posing a frame need not allocate.
    ta_.assign(n, Vec3(0));
    tb_.assign(n, Vec3(0));
    sa_.assign(n, Vec3(1));
    sb_.assign(n, Vec3(1));
    ra_.assign(n, Quat(1, 0, 0, 0));
    rb_.assign(n, Quat(1, 0, 0, 0));
    ru_.assign(n, Quat(1, 0, 0, 0));
    tu_.assign(n, Vec3(0));
    su_.assign(n, Vec3(1));
    // The walk for watchers meets the parts and what hangs off them: its lists are sized
    // now, not at the first frame a pose is held back.
    held_.reserve(2 * n + 16);
    heldRaw_.reserve(2 * n + 16);
    walk_.reserve(2 * n + 16);
    // Last, so each bind also puts parameters back to their defaults and restarts the default
    // state.
    reset();
}

// ---------------------------------------------------------------------------
// Parameters

int Animator::parameterId(std::string_view name) const { return controller_ ? controller_->findParameter(name) : -1; }

// Returns the id only for a parameter of the asked type, else -1, which setters ignore and getters
// turn into 0 or false. The size check matters before a bind, when values_ may still be empty or
// sized for the previous controller.
int Animator::idOrWarn(std::string_view name, AnimParamType type) const {
    int id = parameterId(name);
    if (id >= 0 && controller_->parameters[size_t(id)].type == type && size_t(id) < values_.size()) return id;
    // Once per controller and name: these are authoring mistakes, and the calls come every frame.
    static std::vector<std::string> warned;
    std::string key = (controller_ ? controller_->path : std::string()) + ":" + std::string(name);
    if (std::find(warned.begin(), warned.end(), key) == warned.end()) {
        warned.push_back(key);
        Log::warning("Animator on '" + gameObject().name() + "': no " +
                     (id < 0 ? "parameter" : "parameter of that type") + " '" + std::string(name) + "'" +
                     (controller_ ? " in " + controller_->path : std::string(" (no controller)")));
    }
    return -1;
}

void Animator::setInteger(std::string_view name, int value) {
    // All parameters share one float array, so integers are exact only up to 16,777,216 in
    // magnitude.
    if (int id = idOrWarn(name, AnimParamType::Int); id >= 0) values_[size_t(id)] = float(value);
}
void Animator::setFloat(std::string_view name, float value) {
    if (int id = idOrWarn(name, AnimParamType::Float); id >= 0) values_[size_t(id)] = value;
}
void Animator::setBool(std::string_view name, bool value) {
    if (int id = idOrWarn(name, AnimParamType::Bool); id >= 0) values_[size_t(id)] = value ? 1.f : 0.f;
}
void Animator::setTrigger(std::string_view name) {
    if (int id = idOrWarn(name, AnimParamType::Trigger); id >= 0) values_[size_t(id)] = 1;
}
void Animator::resetTrigger(std::string_view name) {
    if (int id = idOrWarn(name, AnimParamType::Trigger); id >= 0) values_[size_t(id)] = 0;
}
int Animator::getInteger(std::string_view name) const {
    int id = idOrWarn(name, AnimParamType::Int);
    return id >= 0 ? int(std::lround(values_[size_t(id)])) : 0;
}
float Animator::getFloat(std::string_view name) const {
    int id = idOrWarn(name, AnimParamType::Float);
    return id >= 0 ? values_[size_t(id)] : 0.f;
}
bool Animator::getBool(std::string_view name) const {
    int id = idOrWarn(name, AnimParamType::Bool);
    return id >= 0 && values_[size_t(id)] != 0;
}
bool Animator::isTriggerSet(std::string_view name) const {
    int id = idOrWarn(name, AnimParamType::Trigger);
    return id >= 0 && values_[size_t(id)] != 0;
}
// Access by id skips the type check and the warning: an id out of range is ignored here and reads
// as 0 from parameter().
void Animator::setParameter(int id, float value) {
    if (id >= 0 && size_t(id) < values_.size()) values_[size_t(id)] = value;
}
float Animator::parameter(int id) const { return id >= 0 && size_t(id) < values_.size() ? values_[size_t(id)] : 0.f; }

// ---------------------------------------------------------------------------
// States

std::string_view Animator::currentState() const {
    return controller_ && current_.state >= 0 ? std::string_view(controller_->states[size_t(current_.state)].name)
                                              : std::string_view();
}

std::string_view Animator::nextState() const {
    return controller_ && fading_ ? std::string_view(controller_->states[size_t(next_.state)].name) : std::string_view();
}

float Animator::clipLength(int state) const {
    if (state < 0 || size_t(state) >= stateClips_.size() || stateClips_[size_t(state)] < 0) return 0;
    const ModelAsset& model = model_ ? *model_ : *controller_->model;
    return model.clips[size_t(stateClips_[size_t(state)])].duration;
}

float Animator::normalized(const Playing& p) const {
    float len = clipLength(p.state);
    // Not wrapped: 5 seconds into a looping 2-second clip gives 2.5. A state without a clip, or
    // with an empty one, counts as finished at 1, so an exit time up to 1 does not hold it.
    return len > 0 ? p.time / len : 1.f;
}

float Animator::normalizedTime() const { return current_.state >= 0 ? normalized(current_) : 0.f; }

float Animator::stateSpeed(int state) const {
    const auto& s = controller_->states[size_t(state)];
    // The parameter multiplies the authored speed: speed 2 with a parameter of 0.5 plays at normal
    // pace.
    return s.speed * (s.speedParameter >= 0 ? values_[size_t(s.speedParameter)] : 1.f);
}

void Animator::enter(Playing& p, int state, float time) {
    p.state = state;
    p.time = time;
    p.fresh = true;
}

void Animator::play(std::string_view state, float normalizedTime) {
    // Bound first, because a bind made later would reset the state chosen here.
    if (!bound_) bind();
    int s = controller_ ? controller_->findState(state) : -1;
    if (s < 0) {
        Log::warning("Animator on '" + gameObject().name() + "': no state '" + std::string(state) + "'");
        return;
    }
    fading_ = false;
    // Converts a fraction into clip seconds: 0.5 of a 2-second clip starts at 1 second.
    enter(current_, s, normalizedTime * clipLength(s));
}

void Animator::crossFade(std::string_view state, float duration) {
    if (!bound_) bind();
    int s = controller_ ? controller_->findState(state) : -1;
    if (s < 0) {
        Log::warning("Animator on '" + gameObject().name() + "': no state '" + std::string(state) + "'");
        return;
    }
    startTransition(s, duration);
}

void Animator::startTransition(int to, float duration) {
    // With no fade time, or no state to fade from, the new state replaces the current one at once.
    if (duration <= 0 || current_.state < 0) {
        fading_ = false;
        enter(current_, to, 0);
        return;
    }
    if (fading_) current_ = next_;  // a fade cut short goes on from where it was heading
    enter(next_, to, 0);
    fading_ = true;
    fadeTime_ = 0;
    fadeDuration_ = duration;
}

// All conditions must hold, so an empty list passes. A trigger only needs to be set; its operator
// and value are not looked at.
bool Animator::conditionsHold(const AnimatorController::Transition& t) const {
    for (const auto& c : t.conditions) {
        float v = values_[size_t(c.parameter)];
        switch (controller_->parameters[size_t(c.parameter)].type) {
            case AnimParamType::Trigger:
                if (v == 0) return false;
                break;
            case AnimParamType::Int:
            case AnimParamType::Bool:
            case AnimParamType::Float: {
                bool ok = false;
                switch (c.op) {
                    // Parameters are compared as floats, so equality allows a small tolerance;
                    // NotEqual is its exact opposite.
                    case AnimatorController::Condition::Op::Equals: ok = std::abs(v - c.value) < 1e-4f; break;
                    case AnimatorController::Condition::Op::NotEqual: ok = std::abs(v - c.value) >= 1e-4f; break;
                    case AnimatorController::Condition::Op::Greater: ok = v > c.value; break;
                    case AnimatorController::Condition::Op::Less: ok = v < c.value; break;
                }
                if (!ok) return false;
                break;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Stepping

void Animator::onLateFrame() {
    ProfileScope scope(ProfileSection::Animation);
    update(time().deltaTime);
}

// One step: choose a transition, advance the playing states, then hand over or write the pose. The
// order matters: a transition taken here is already advanced and blended in the same frame.
void Animator::update(float dt) {
    if (!bound_) bind();
    if (!controller_ || current_.state < 0) return;
    dt *= speed_;

    // No transition is looked at during a fade. A trigger set meanwhile stays set and can be used
    // once the fade has ended.
    if (!fading_) {
        // Transitions from any state are looked at first, then the current state's, in order.
        for (int pass = 0; pass < 2; ++pass) {
            const AnimatorController::Transition* chosen = nullptr;
            for (int i : controller_->transitionsFrom(pass == 0 ? -1 : current_.state)) {
                const AnimatorController::Transition& t = controller_->transitions[size_t(i)];
                // Without this, an any-state transition whose condition lasts would restart its
                // own target again and again.
                if (t.from == -1 && t.to == current_.state && !t.toSelf) continue;
                // A negative exit time means none. With 0.9 on a 2-second clip, the transition
                // waits until 1.8 seconds.
                if (t.exitTime >= 0 && normalized(current_) < t.exitTime) continue;
                if (!conditionsHold(t)) continue;
                chosen = &t;
                break;
            }
            if (chosen) {
                // Triggers are cleared only for the transition taken; one that was passed over
                // leaves them set for later.
                for (const auto& c : chosen->conditions)
                    if (controller_->parameters[size_t(c.parameter)].type == AnimParamType::Trigger)
                        values_[size_t(c.parameter)] = 0;  // used up
                startTransition(chosen->to, chosen->duration);
                break;
            }
        }
    }

    // Event handlers run inside advance() and may destroy this animator, so no member may be
    // touched after it until this reference is checked.
    Ref<Animator> self(this);
    advance(current_, dt);
    if (!self) return;  // an event destroyed it
    if (fading_) {
        advance(next_, dt);
        if (!self) return;
        fadeTime_ += dt;
        if (fadeTime_ >= fadeDuration_) {
            // The time reached during the fade comes along, so the new state plays on without
            // restarting.
            current_ = next_;
            fading_ = false;
        }
    }
    // Share of the next state: 0.1 seconds into a 0.25-second fade gives 0.4. Outside a fade it is
    // 0 and applyPose() does not sample the next state.
    const float w = fading_ ? (fadeDuration_ > 0 ? std::clamp(fadeTime_ / fadeDuration_, 0.f, 1.f) : 1.f) : 0.f;
    if (holdBack()) {
        // Until a part is read this frame's pose is all that is owed: an older one unread is dropped.
        posePending_ = true;
        // Copies, because play() or a transition may change the live states before anyone reads
        // the pose; the reader should get the pose of this step.
        heldCurrent_ = current_;
        heldNext_ = next_;
        heldWeight_ = w;
        return;
    }
    posePending_ = false;
    applyPose(current_, next_, w);
}

void Animator::advance(Playing& p, float dt) {
    float len = clipLength(p.state);
    // A state just entered starts a hair before its time 0, so an event at 0 counts as passed in
    // the first step.
    float from = p.fresh ? -1e-6f : p.time;
    float to = p.time + dt * stateSpeed(p.state);
    // One-shot states stop at the end of the clip. Looping ones let time grow past it; applyPose()
    // wraps it, and fireEvents() needs the unwrapped time to count passes.
    if (!controller_->states[size_t(p.state)].loop) to = std::min(to, len);
    // Stored before any event fires, so a handler that calls play() has the last word on the
    // state. Playing backwards stops at 0.
    p.time = std::max(to, 0.f);
    p.fresh = false;
    // Nothing fires while time stands still or runs back, which also keeps a finished one-shot
    // from repeating its last event.
    if (sendEvents_ && !controller_->states[size_t(p.state)].events.empty() && to > from) fireEvents(p, from, to);
}

// Calls the event's method on every enabled component of this object that has it, once for each
// time the event lies after from and no later than to.
void Animator::fireEvents(const Playing& p, float from, float to) {
    const auto& state = controller_->states[size_t(p.state)];
    float len = clipLength(p.state);
    Ref<Animator> self(this);
    GameObject& owner = gameObject();
    for (const auto& e : state.events) {
        // Every pass of the event's time between the two, through loops.
        float first = e.time;
        // Finds the first pass at or after from. With a 2-second loop, an event at 0.5 and a step
        // from 2.0 to 2.6, ceil(0.75) is 1, so it fires at 2.5; the next pass, 4.5, is beyond the
        // step.
        if (state.loop && len > 0) first = e.time + std::ceil((from - e.time) / len) * len;
        // A pass exactly at from was fired by the previous step, so it moves on one loop. Without
        // looping, the huge step puts it out of reach.
        if (first <= from) first += state.loop && len > 0 ? len : 1e30f;
        for (float at = first; at <= to; at += (state.loop && len > 0 ? len : 1e30f)) {
            bool received = false;
            // By index with the size read again each round, since a handler may add or remove
            // components.
            for (size_t i = 0; i < owner.components().size(); ++i) {
                Component* c = owner.components()[i].get();
                if (!c->isActiveAndEnabled()) continue;
                // A null argument selects the overload without parameters.
                int arity = e.argument.isNull() ? 0 : 1;
                const MethodInfo* m = c->type().method(e.method, arity);
                if (!m) continue;
                received = true;
                try {
                    if (arity == 0) {
                        m->call(c, noArgs_);
                    } else {
                        eventArgs_.resize(1);
                        eventArgs_[0] = e.argument;
                        m->call(c, eventArgs_);
                    }
                } catch (const std::exception& ex) {
                    Log::error("Animation event " + e.method + " on '" + owner.name() + "' failed: " + ex.what());
                }
                // The handler may have destroyed the animator, and with it the object and the
                // lists walked here.
                if (!self) return;
            }
            if (!received) {
                // Once per controller and event, not once per soldier (and without building strings each time).
                static std::vector<const void*> warned;
                if (std::find(warned.begin(), warned.end(), &e) == warned.end()) {
                    warned.push_back(&e);
                    Log::warning("Animation event " + e.method + " of " + controller_->path + " on '" + owner.name() +
                                 "' has no receiver");
                }
            }
        }
    }
}

// Samples the current state, and the next one during a fade, into the scratch arrays, blends them
// and writes the result to the parts. Each state starts from the rest pose, is overlaid by its
// clip, and then by its upper-body clip on that clip's bones.
void Animator::applyPose(const Playing& current, const Playing& next, float weight) {
    const ModelAsset& model = model_ ? *model_ : *controller_->model;
    auto sampleInto = [&](const Playing& p, std::vector<Vec3>& t, std::vector<Quat>& r, std::vector<Vec3>& s) {
        // The arrays keep values from earlier frames and states, and sample() leaves nodes without
        // a channel alone, so each animated node is set back to rest first.
        for (int n : animated_) {
            const auto& node = model.nodes[size_t(n)];
            t[size_t(n)] = node.translation;
            r[size_t(n)] = node.rotation;
            s[size_t(n)] = node.scale;
        }
        int clip = stateClips_[size_t(p.state)];
        // The rest pose stands, and the upper-body clip is skipped as well.
        if (clip < 0) return;
        const AnimationClip& c = model.clips[size_t(clip)];
        float at = p.time;
        if (controller_->states[size_t(p.state)].loop && c.duration > 0) at = std::fmod(at, c.duration);
        c.sample(at, t.data(), r.data(), s.data());
        int upper = stateUpperClips_[size_t(p.state)];
        if (upper < 0) return;
        const AnimationClip& u = model.clips[size_t(upper)];
        const std::vector<int>& nodes = stateUpper_[size_t(p.state)];
        // The upper clip owns its bones outright: what it leaves unkeyed stays at rest.
        for (int n : nodes) {
            const auto& node = model.nodes[size_t(n)];
            tu_[size_t(n)] = node.translation;
            ru_[size_t(n)] = node.rotation;
            su_[size_t(n)] = node.scale;
        }
        // The upper clip loops over its own length, even in a one-shot state: at 1.5 seconds a
        // 1-second clip is sampled at 0.5. Sampling goes to separate arrays so that its keys
        // outside the listed bones are dropped.
        u.sample(u.duration > 0 ? std::fmod(p.time, u.duration) : 0.f, tu_.data(), ru_.data(), su_.data());
        for (int n : nodes) {
            t[size_t(n)] = tu_[size_t(n)];
            r[size_t(n)] = ru_[size_t(n)];
            s[size_t(n)] = su_[size_t(n)];
        }
    };
    sampleInto(current, ta_, ra_, sa_);
    const float w = weight;
    if (w > 0) sampleInto(next, tb_, rb_, sb_);
    for (int n : animated_) {
        Transform* t = parts_[size_t(n)].get();
        // The object may have been destroyed since the bind.
        if (!t) continue;
        size_t i = size_t(n);
        if (w > 0) {
            ta_[i] = glm::mix(ta_[i], tb_[i], w);
            // A quaternion and its negative are the same rotation; flipping one when the dot
            // product is negative makes the blend take the shorter way round.
            ra_[i] = glm::slerp(ra_[i], glm::dot(ra_[i], rb_[i]) < 0 ? -rb_[i] : rb_[i], w);
            sa_[i] = glm::mix(sa_[i], sb_[i], w);
        }
        t->setLocalPose(ta_[i], ra_[i]);
        // Scale is written only where some clip keys it, so a scale set on other parts by game
        // code survives.
        if (scaled_[i]) t->setLocalScale(sa_[i]);
    }
}

}  // namespace engine
