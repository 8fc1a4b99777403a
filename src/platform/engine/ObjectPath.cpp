/*
 * Resolves textual paths to game objects and writes paths for them. Lookups split the text into
 * segments, pick a root, then descend one level of children per segment; "//" lookups search whole
 * trees depth-first instead. The writing side climbs parent links and numbers same-named siblings
 * by the same counting that pick() uses, so the two must change together.
 */
#include "platform/engine/ObjectPath.h"

#include <charconv>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"

namespace engine {

namespace {

// The name is a view into the caller's path text, so segments must not outlive it.
struct Segment {
    std::string_view name;
    int index = -1;  // -1: first of that name
};

// "door[2]" becomes {"door", 2} and plain "door" becomes {"door", -1}. A part ending in ']' must
// carry a whole non-negative number after a non-empty name, so "[2]", "a[]", "a[x]" and "a[-1]"
// are all refused.
bool parseSegment(std::string_view part, Segment& out) {
    out = {part, -1};
    if (part.empty()) return false;
    if (part.back() == ']') {
        // Searching from the back takes only the last bracket: "a[1][2]" is entry 2 of the name
        // "a[1]".
        auto open = part.rfind('[');
        if (open == std::string_view::npos || open == 0) return false;
        std::string_view digits = part.substr(open + 1, part.size() - open - 2);
        int k = 0;
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
        // The pointer test refuses trailing text such as "1x", which from_chars would accept as 1.
        if (ec != std::errc() || p != digits.data() + digits.size() || k < 0) return false;
        out = {part.substr(0, open), k};
    }
    return true;
}

bool splitPath(std::string_view path, std::vector<Segment>& out) {
    out.clear();
    while (true) {
        auto slash = path.find('/');
        Segment s;
        // With no slash left, substr(0, npos) takes the rest. A leading, trailing or doubled slash
        // makes an empty part and fails the whole path.
        if (!parseSegment(path.substr(0, slash), s)) return false;
        out.push_back(s);
        if (slash == std::string_view::npos) return true;
        path = path.substr(slash + 1);
    }
}

// The k-th entry of `list` whose name matches the segment (the first when no [k]).
template <class List, class NameOf, class ObjectOf>
GameObject* pick(const List& list, const Segment& s, NameOf nameOf, ObjectOf objectOf) {
    // Counts only entries of the same name: in box, lamp, box, "box[1]" is the third entry.
    int seen = 0;
    for (auto& e : list) {
        if (nameOf(e) != s.name) continue;
        if (s.index < 0 || seen == s.index) return objectOf(e);
        ++seen;
    }
    return nullptr;
}

// Starts at segment `from`, since findIn() has already spent segment 0 on the root. A level
// without a match makes o null and ends the walk.
GameObject* descend(GameObject* o, const std::vector<Segment>& segs, size_t from) {
    for (size_t i = from; i < segs.size() && o; ++i)
        o = pick(
            o->children(), segs[i], [](auto& c) -> std::string_view { return c->name(); },
            [](auto& c) { return c.get(); });
    return o;
}

// Tests an object before its children. Unless inactive ones are included, an inactive object rules
// out its whole subtree. When type is given, the name is ignored.
GameObject* firstMatching(GameObject& o, std::string_view name, const TypeInfo* type, bool includeInactive) {
    if (!includeInactive && !o.activeInHierarchy()) return nullptr;
    if (type ? o.getComponent(*type) != nullptr : o.name() == name) return &o;
    for (auto& c : o.children())
        if (GameObject* r = firstMatching(*c, name, type, includeInactive)) return r;
    return nullptr;
}

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

}  // namespace

GameObject* ObjectPath::findIn(const std::vector<Root>& roots, std::string_view path, std::string* error) {
    std::vector<Segment> segs;
    if (!splitPath(path, segs)) {
        setError(error, "malformed object path '" + std::string(path) + "'");
        return nullptr;
    }
    // segs[0] exists: splitPath() succeeds only after adding at least one segment.
    GameObject* root = pick(
        roots, segs[0], [](const Root& r) { return r.name; }, [](const Root& r) { return r.object; });
    GameObject* o = root ? descend(root, segs, 1) : nullptr;
    if (!o) setError(error, "no object at path '" + std::string(path) + "'");
    return o;
}

GameObject* ObjectPath::find(const Runtime& runtime, std::string_view path, std::string* error) {
    if (path.starts_with("//")) {
        std::string_view name = path.substr(2);
        const TypeInfo* type = nullptr;
        if (name.starts_with("@")) {
            type = TypeRegistry::instance().find(name.substr(1));
            if (!type) {
                setError(error, "unknown component type '" + std::string(name.substr(1)) + "'");
                return nullptr;
            }
        }
        if (name.empty()) {
            setError(error, "malformed object path '" + std::string(path) + "'");
            return nullptr;
        }
        // Inactive objects count here, and the whole persistent set is searched before the active
        // scene.
        for (Scene* s : {&runtime.persistentScene(), &runtime.activeScene()})
            for (auto& r : s->roots())
                if (GameObject* o = firstMatching(*r, name, type, true)) return o;
        setError(error, "no object matches '" + std::string(path) + "'");
        return nullptr;
    }
    std::vector<Root> roots;
    for (Scene* s : {&runtime.activeScene(), &runtime.persistentScene()})
        for (auto& r : s->roots()) roots.push_back({r->name(), r.get()});
    // Same-named roots across the two sets count as one sibling list, active scene first.
    return findIn(roots, path, error);
}

GameObject* ObjectPath::findByName(const Scene& scene, std::string_view name, bool includeInactive) {
    for (auto& r : scene.roots())
        if (GameObject* o = firstMatching(*r, name, nullptr, includeInactive)) return o;
    return nullptr;
}

namespace {
// Gives the bare name when it is unique among the siblings, otherwise the zero-based position
// among its namesakes: the second of two "box" objects is "box[1]".
std::string segmentOf(const GameObject& o, const std::vector<std::unique_ptr<GameObject>>& siblings) {
    int index = 0, count = 0;
    for (auto& s : siblings) {
        if (s->name() != o.name()) continue;
        if (s.get() == &o) index = count;
        ++count;
    }
    return count > 1 ? o.name() + "[" + std::to_string(index) + "]" : o.name();
}
}  // namespace

std::string ObjectPath::of(const GameObject& object) {
    std::vector<std::string> parts;
    const GameObject* o = &object;
    // Collects segments from the object upward and leaves o at the root, whose siblings are scene
    // roots and not children.
    for (; o->parent(); o = o->parent()) parts.push_back(segmentOf(*o, o->parent()->children()));
    // Roots: the active scene's and the persistent set's form one list for paths.
    if (Runtime* rt = o->runtime()) {
        // Active scene first, the same order as find(); otherwise [k] would name a different root
        // when read back.
        std::vector<std::unique_ptr<GameObject>> const* lists[] = {&rt->activeScene().roots(), &rt->persistentScene().roots()};
        int index = 0, count = 0;
        for (auto* list : lists)
            for (auto& s : *list) {
                if (s->name() != o->name()) continue;
                if (s.get() == o) index = count;
                ++count;
            }
        parts.push_back(count > 1 ? o->name() + "[" + std::to_string(index) + "]" : o->name());
    } else {
        // Without a runtime there are no root lists to compare with, so the name goes in without a
        // [k].
        parts.push_back(o->name());
    }
    std::string out;
    // Parts were gathered leaf first, so they are joined from the back.
    for (size_t i = parts.size(); i-- > 0;) {
        out += parts[i];
        if (i) out += '/';
    }
    return out;
}

// The caller's rootName stands in for the root's own name: an object b under a gives "X/a/b" for
// rootName "X", and the root itself gives just "X".
std::string ObjectPath::relative(const GameObject& root, const GameObject& object, std::string_view rootName) {
    std::vector<std::string> parts;
    const GameObject* o = &object;
    for (; o && o != &root; o = o->parent()) {
        // Reached the top without meeting root, so the object lies outside it.
        if (!o->parent()) return {};
        parts.push_back(segmentOf(*o, o->parent()->children()));
    }
    if (!o) return {};
    std::string out(rootName);
    for (size_t i = parts.size(); i-- > 0;) out += "/" + parts[i];
    return out;
}

}  // namespace engine
