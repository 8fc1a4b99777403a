#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"
#include "platform/engine/Value.h"
#include "platform/engine/anim/ModelAsset.h"

namespace engine {

enum class AnimParamType { Float, Int, Bool, Trigger };

// A state machine authored as JSON:
// {"model": "models/x.gltf",
//  "parameters": [{"name": "AnimState", "type": "int", "default": 0}, {"name": "Attack", "type": "trigger"}],
//  "defaultState": "Idle",
//  "states": [{"name": "Idle", "clip": "idle", "loop": true, "speed": 1, "speedParameter": "Speed",
//              "events": [{"time": 0.1, "call": "OnStep", "arg": 1}],
//              "upper": {"clip": "aim", "bones": ["Spine"]}}],
//  "transitions": [{"from": "Idle" | "Any", "to": "Walk", "duration": 0.2, "exitTime": 0.9,
//                   "when": [{"param": "AnimState", "op": "==", "value": 1}, {"param": "Attack"}]}]}
// Conditions: int/float take ==, !=, >, <; bools take == true/false; triggers need only their name
// and are used up by the transition they start. Event times are seconds into the clip.
// "upper" plays a second clip on the named bones and everything below them (the upper body
// aiming while the legs walk); it loops on the state's own time.
class AnimatorController {
public:
    struct Parameter {
        std::string name;
        AnimParamType type = AnimParamType::Float;
        float defaultValue = 0;
    };
    struct Condition {
        enum class Op { Equals, NotEqual, Greater, Less };
        int parameter = -1;
        Op op = Op::Equals;
        float value = 1;
    };
    struct Event {
        float time = 0;
        std::string method;
        Value argument;  // null: the call takes none
    };
    struct State {
        std::string name;
        std::string clip;
        int clipIndex = -1;  // in `model`
        bool loop = true;
        float speed = 1;
        int speedParameter = -1;
        std::vector<Event> events;
        std::string upperClip;           // empty: the whole body plays `clip`
        int upperClipIndex = -1;
        std::vector<std::string> upperBones;
    };
    struct Transition {
        int from = -1;  // -1: from any state
        int to = -1;
        float duration = 0.1f;  // cross-fade seconds
        float exitTime = -1;    // normalised time of `from` it waits for; < 0: none
        bool toSelf = false;    // from any state: may restart the state it is in
        std::vector<Condition> conditions;
    };

    // Read once per content path; ContentError names the file and the entry at fault.
    static std::shared_ptr<const AnimatorController> load(const std::string& contentPath);
    static std::shared_ptr<const AnimatorController> parse(const Value& root, const std::string& name);
    static void clearCache();

    std::string path;
    std::shared_ptr<const ModelAsset> model;
    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = 0;

    int findParameter(std::string_view name) const;
    int findState(std::string_view name) const;
    // The transitions leaving `state` (-1: those from any state), as indices in authored
    // order: an animator looks at a handful each frame, not the whole list.
    const std::vector<int>& transitionsFrom(int state) const;

private:
    mutable std::vector<std::vector<int>> byFrom_;  // [0]: from any state; [s + 1]: from state s
    mutable size_t indexed_ = 0;                     // transitions.size() when byFrom_ was made
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;
using ModelAssetRef = std::shared_ptr<const ModelAsset>;

// Content names a controller or a model by its path.
template <>
struct FieldTraits<AnimatorControllerRef> {
    static std::string name() { return "animator controller"; }
    static Value save(const AnimatorControllerRef& c, SaveContext&) { return c ? Value(c->path) : Value(); }
    static void load(AnimatorControllerRef& out, const Value& v, LoadContext& ctx);
};
template <>
struct FieldTraits<ModelAssetRef> {
    static std::string name() { return "model"; }
    static Value save(const ModelAssetRef& m, SaveContext&) { return m ? Value(m->path) : Value(); }
    static void load(ModelAssetRef& out, const Value& v, LoadContext& ctx);
};

}  // namespace engine
