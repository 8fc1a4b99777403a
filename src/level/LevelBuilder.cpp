/*
 * Turns a parsed level into one tree of content entries, has the runtime make objects from it,
 * then sets component fields by name on the result. Before that, settle() describes the level as
 * plain boxes and ramps and stands each placement on them, so those boxes have to match the
 * colliders that the piece code makes. build() gathers the sections as data first and instantiates
 * them together, because orders may name an object in another section. The passes that set fields
 * pair records with objects by position in the list, so sections must keep the order of the level
 * data. Bad input ends in a LevelError that names the file and, where there is one, the line.
 */
#include "level/LevelBuilder.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "level/LevelParser.h"
#include "level/PropRecipe.h"
#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/kit/Layers.h"

namespace sortie {

using engine::GameObject;
using engine::Value;

namespace {

// Used both ways: a probe at height 2 accepts a top from 1.4 to 2.6. below() applies the upper
// limit and place() the lower one.
constexpr float kStepUp = 0.6f;  // a placement may float or sink this much onto its surface

// Wall and road pieces run from one end to the other: as a box with a yaw.
void segment(const LevelPiece& p, Vec3& centre, Vec3& size, float& yaw) {
    // Length and yaw come from x and z alone, and the foot stays at the start's height, so a
    // height difference between the ends is ignored. From (0, 0) to (3, 4) the length is 5 and the
    // yaw about 36.9 degrees.
    Vec3 d = p.end - p.position;
    float len = std::hypot(d.x, d.z);
    centre = {(p.position.x + p.end.x) / 2, p.position.y, (p.position.z + p.end.z) / 2};
    // A wall grows by its own thickness, half at each end, so two walls that share an end point
    // fill the corner between them. With thickness 0.4, a length of 5 becomes 5.4. Roads keep the
    // plain length.
    size = {p.size.x, p.size.y, len + (p.kind == "wall" ? p.size.x : 0)};
    yaw = glm::degrees(std::atan2(d.x, d.z));
}

// (x, z) in a box's own frame.
glm::vec2 local(const LevelSolid& s, float x, float z) {
    // Undoes the box's yaw, after which its sides lie along the axes. With a yaw of 90, a point 1
    // along +x from the centre comes out as (0, 1): straight ahead along the box's length.
    float a = glm::radians(-s.yaw);
    float dx = x - s.centre.x, dz = z - s.centre.z;
    return {dx * std::cos(a) + dz * std::sin(a), -dx * std::sin(a) + dz * std::cos(a)};
}
// The edge itself counts as over. A positive margin widens the footprint on each side and a
// negative one shrinks it, as inside() does.
bool over(const LevelSolid& s, float x, float z, float margin = 0) {
    glm::vec2 l = local(s, x, z);
    return std::abs(l.x) <= s.size.x / 2 + margin && std::abs(l.y) <= s.size.z / 2 + margin;
}

// a and b are the ends of the walking surface, not of the box beneath it, and the height between
// them is interpolated in Surfaces::below().
struct Ramp {
    int line;
    Vec3 a, b;
    float width;
};

// The surfaces a placement can stand on: tops of solids and ramps.
struct Surfaces {
    // Kept apart from ramps because a box has one height for its whole top, while a ramp's height
    // depends on where along it one stands.
    std::vector<LevelSolid> solids;
    std::vector<Ramp> ramps;

    // Highest surface at (x, z) that is not above `y` + step; false when none.
    bool below(float x, float y, float z, float& top, std::string& kind) const {
        // top and kind are written only when a surface qualifies, so on false the caller's values
        // are unchanged. With y at 0, tops at 0 and 0.25 give 0.25, while one at 0.7 is out of
        // reach. On equal heights the first one considered stays.
        bool found = false;
        auto consider = [&](float t, const std::string& k) {
            if (t <= y + kStepUp && (!found || t > top)) {
                top = t;
                kind = k;
                found = true;
            }
        };
        for (auto& s : solids)
            if (over(s, x, z)) consider(s.centre.y + s.size.y, s.kind);
        for (auto& r : ramps) {
            // t is the share of the way from a to b, and side the distance from the centre line,
            // both in plan. For a ramp from (0, 0) to (0, 10) rising from 0 to 3, the point (1, 4)
            // gives t = 0.4, side = 1 and a height of 1.2. Ends at the same x and z make t NaN,
            // which fails the comparisons, so such a ramp offers no surface.
            glm::vec2 ab(r.b.x - r.a.x, r.b.z - r.a.z), ap(x - r.a.x, z - r.a.z);
            float len = glm::length(ab);
            float t = glm::dot(ap, ab) / (len * len);
            float side = std::abs(ab.x * ap.y - ab.y * ap.x) / len;
            if (t >= 0 && t <= 1 && side <= r.width / 2) consider(r.a.y + (r.b.y - r.a.y) * t, "ramp");
        }
        return found;
    }
    // A solid whose body holds a standing figure at (x, y, z).
    const LevelSolid* inside(float x, float y, float z) const {
        // The footprint shrinks by 0.05 so that standing right against a wall is allowed. Only the
        // band from 0.3 to 1.2 above the feet counts: a kerb 0.25 high or a slab whose foot is 1.2
        // or more overhead does not hold the figure. The pointer leads into solids and lasts only
        // as long as that list is left alone.
        for (auto& s : solids)
            if (over(s, x, z, -0.05f) && s.centre.y < y + 1.2f && s.centre.y + s.size.y > y + 0.3f) return &s;
        return nullptr;
    }
};

// solids() leaves ramps out, so they are added here with their end points and width. The result is
// a copy and does not follow later changes to the level data.
Surfaces surfaces(const LevelData& d) {
    Surfaces out;
    out.solids = LevelBuilder::solids(d);
    for (auto& p : d.pieces)
        if (p.kind == "ramp") out.ramps.push_back({p.line, p.position, p.end, p.size.x});
    return out;
}

// One decimal, for error messages only; snprintf cuts a number too long for the buffer instead of
// writing past it.
std::string fmt(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", double(v));
    return b;
}

// Checks the spot and, only if it passes, moves `at` down or up onto the surface found. With
// groundY the incoming height is ignored and the search starts from 0, so such a placement lands
// on something between -0.6 and 0.6.
void place(const Surfaces& s, const std::string& file, int line, const std::string& what, Vec3& at, bool groundY) {
    float probe = groundY ? 0 : at.y;
    // Tested before the surface search: the top of a low solid can be within step height, and the
    // placement would otherwise be lifted onto it instead of being reported.
    if (const LevelSolid* in = s.inside(at.x, probe, at.z))
        throw LevelError(file + ":" + std::to_string(line) + ": " + what + ": field 'position': (" + fmt(at.x) + ", " +
                         fmt(probe) + ", " + fmt(at.z) + ") is inside the " + in->kind + " of line " +
                         std::to_string(in->line));
    float top = 0;
    std::string kind;
    // Fails when no surface lies under the point or when the nearest one is too far down. The
    // message asks below() again to tell the two apart: a placement at height 5 over ground at 0
    // reads "the ground below is 5.0 m down", and with nothing below that part is left out.
    if (!s.below(at.x, probe, at.z, top, kind) || top < probe - kStepUp)
        throw LevelError(file + ":" + std::to_string(line) + ": " + what + ": field 'position': (" + fmt(at.x) + ", " +
                         fmt(probe) + ", " + fmt(at.z) + ") is off the ground" +
                         (s.below(at.x, probe, at.z, top, kind) ? " (the " + kind + " below is " + fmt(probe - top) +
                                                                      " m down)"
                                                                : ""));
    at.y = top;
}

// --- content entries -------------------------------------------------------

Value vec(Vec3 v) { return Value::List{Value(double(v.x)), Value(double(v.y)), Value(double(v.z))}; }
Value color(Color c) { return Value::List{Value(double(c.r)), Value(double(c.g)), Value(double(c.b)), Value(double(c.a))}; }

// Rotation and scale are written only when they differ from the defaults. The two empty lists are
// written every time because component() and child() append to them without checking that they
// exist.
Value object(std::string name, Vec3 pos, Vec3 euler = Vec3(0), Vec3 scale = Vec3(1)) {
    Value e = Value::Map{};
    e.set("name", std::move(name));
    e.set("position", vec(pos));
    if (euler != Vec3(0)) e.set("rotation", vec(euler));
    if (scale != Vec3(1)) e.set("scale", vec(scale));
    e.set("components", Value::List{});
    e.set("children", Value::List{});
    return e;
}
// Needs an entry made by object(), which brings the "components" list. The cast is there because
// find() hands out a read-only view of a list that `e` itself owns.
void component(Value& e, const char* type, Value fields = Value::Map{}) {
    Value c = Value::Map{};
    c.set("type", type);
    c.set("fields", std::move(fields));
    const_cast<Value::List&>(e.find("components")->asList()).push_back(std::move(c));
}
// The returned reference points into the parent's list and dies when another child is added to the
// same parent, so finish one child before starting the next. Adding to the child's own lists is
// fine.
Value& child(Value& e, Value c) {
    auto& list = const_cast<Value::List&>(e.find("children")->asList());
    list.push_back(std::move(c));
    return list.back();
}

// Looks up material entries in a table shared by every instance that reads the same file. Entries
// go out as copies, so a caller can tint or change one without touching the table.
class Materials {
public:
    Materials(const std::string& path) : path_(path) {
        // Read once per file; keyed by where it lies, so another content folder reads its own.
        static std::unordered_map<std::string, Value> cache;
        // The cache is static and nothing removes entries, so a file changed while the program
        // runs is not read again. A read that fails, or a file that is not an object, throws
        // before anything is stored, and the next attempt reads it afresh.
        const std::string key = engine::ContentLoader::fullPath(path);
        auto it = cache.find(key);
        if (it == cache.end()) {
            Value v;
            try {
                v = engine::ContentLoader::readJson(path);
            } catch (const engine::ContentError& e) {
                throw LevelError(e.what());
            }
            if (!v.isMap()) throw LevelError(path + ": expected an object of materials");
            it = cache.emplace(key, std::move(v)).first;
        }
        // Pointing into the cache is sound because an unordered_map keeps its elements in place
        // when it grows.
        table_ = &it->second;
    }
    // The material entry for a piece: its own name, or the level's default for its kind.
    Value get(const LevelData& d, const std::string& name, const std::string& kind, int line, Color tint = {1, 1, 1, 1}) const {
        // Tries the given name, then the level's default for the kind, then the kind itself as a
        // name. Only the last may be missing from the table, in which case "default" is used; a
        // name someone wrote down must exist, or it is an error.
        std::string n = !name.empty() ? name : d.materialFor(kind);
        if (n.empty()) n = kind;
        const Value* m = table_->find(n);
        if (!m) {
            if (!name.empty() || !d.materialFor(kind).empty())
                throw LevelError(d.file + ":" + std::to_string(line) + ": " + kind + ": field 'mat': no material '" + n +
                                 "' in " + path_);
            m = table_->find("default");
            if (!m) throw LevelError(path_ + ": has no material 'default' for '" + kind + "'");
        }
        Value out = *m;
        // A white tint leaves the entry as it is, its alpha included. Any other tint is multiplied
        // into the colour, so 0.5 under a tint of 0.9 becomes 0.45, and the alpha is set to 1. An
        // entry without a usable colour list counts as white.
        if (tint.r != 1 || tint.g != 1 || tint.b != 1) {
            Color c{1, 1, 1, 1};
            if (const Value* cv = out.find("color"); cv && cv->isList() && cv->asList().size() >= 3)
                c = {float(cv->asList()[0].asNumber()), float(cv->asList()[1].asNumber()),
                     float(cv->asList()[2].asNumber()), 1};
            out.set("color", color({c.r * tint.r, c.g * tint.g, c.b * tint.b, 1}));
        }
        return out;
    }

private:
    // Kept for error messages; lookups go through table_.
    std::string path_;
    const Value* table_;
};

Value renderer(const char* mesh, Value material) {
    Value f = Value::Map{};
    f.set("mesh", mesh);
    f.set("material", std::move(material));
    return f;
}

// A visual part: a primitive at a local offset (its centre), scaled to `size`.
void part(Value& parent, const char* name, const char* mesh, Vec3 centre, Vec3 size, Value material,
          Vec3 euler = Vec3(0)) {
    Value& o = child(parent, object(name, centre, euler, size));
    component(o, "MeshRenderer", renderer(mesh, std::move(material)));
}
// Each solid of the level is a body of its own (see kit::Body): a round or a blast asks
// which body it met, and a wall is never part of whatever stands near it.
void body(Value& e) { component(e, "Body"); }
// A child of its own lets the box have an offset, turn and size apart from the parent's, with the
// size carried as scale. It adds no Body, so the caller puts one on the parent.
void collider(Value& parent, Vec3 centre, Vec3 size, Vec3 euler = Vec3(0)) {
    Value& o = child(parent, object("Collider", centre, euler, size));
    component(o, "BoxCollider");
}

// A prop as its recipe makes it: the parts in the level's materials (or the piece's own
// mat=), then the colliders.
void prop(Value& root, const PropRecipe& r, const LevelPiece& p, const LevelData& d, const Materials& m) {
    // Parts and colliders become children of the root, so their offsets are in the prop's own
    // frame and take on its yaw and scale. A part that names a material goes through the table,
    // where the piece's own material wins; a part without one uses its fixed colour and ignores
    // both.
    PropDrawing s = r.make(p.position);
    for (auto& c : s.components) component(root, c.type, c.fields);
    for (auto& pt : s.parts) {
        Value material = Value::Map{};
        if (pt.material) material = m.get(d, p.material, pt.material, p.line, pt.tint);
        else material.set("color", pt.color);
        part(root, pt.name, pt.mesh, pt.centre, pt.size, std::move(material), pt.euler);
    }
    for (auto& c : s.colliders) collider(root, c.centre, c.size, c.euler);
}

// A level piece: boxes with their textured look and their collider.
void piece(Value& geometry, Value& props, const LevelPiece& p, const LevelData& d, const Materials& m, int index) {
    // Recipes are looked up first, so a kind that has one does not reach the box code below. What
    // is made here must agree with solids(), or settle() would stand placements on surfaces the
    // colliders do not have.
    const std::string& k = p.kind;
    // The index counts pieces of every kind together, so names are unique but not consecutive
    // within a kind: a wall that is third in the level is "wall3" even if it is the first wall.
    std::string name = k + std::to_string(index);
    if (const PropRecipe* r = PropRecipe::find(k)) {
        Value& o = child(props, object(name, p.position, {0, p.yaw, 0}, Vec3(p.scale)));
        body(o);
        prop(o, *r, p, d, m);
        return;
    }
    Vec3 centre = p.position, size = p.size;
    float yaw = p.yaw;
    if (k == "wall" || k == "road") segment(p, centre, size, yaw);
    if (k == "ramp") {
        Vec3 dv = p.end - p.position;
        float run = std::hypot(dv.x, dv.z);
        float len = glm::length(dv);
        // A rising ramp gets a negative pitch: 3 up over a run of 4 gives about -36.9 degrees. The
        // box is made 0.2 longer than the slope, 0.1 past each end.
        float pitch = -glm::degrees(std::atan2(dv.y, run));
        Vec3 mid = (p.position + p.end) * 0.5f;
        // The top face runs from end to end: the box sits half its thickness below.
        float c = run / len;
        Value& o = child(geometry, object(name, {mid.x, mid.y - p.size.y / 2 * c, mid.z},
                                         {pitch, glm::degrees(std::atan2(dv.x, dv.z)), 0}, {p.size.x, p.size.y, len + 0.2f}));
        component(o, "MeshRenderer", renderer("primitive:cube", m.get(d, p.material, "ramp", p.line)));
        component(o, "BoxCollider");
        body(o);
        return;
    }
    // These get a renderer but no collider or body, and solids() skips them too, so what one
    // stands on is whatever lies beneath. The road's centre is lifted by 0.015 so that it shows
    // above ground at the same height instead of sharing its face.
    if (k == "road" || k == "water") {
        Value& o = child(geometry, object(name, {centre.x, centre.y + (k == "road" ? 0.015f : 0), centre.z}, {0, yaw, 0},
                                         {size.x, 1, size.z}));
        component(o, "MeshRenderer", renderer("primitive:cube", m.get(d, p.material, k, p.line)));
        // A road is a painted strip; its box is thin enough to walk over.
        o.set("scale", vec({size.x, 0.02f, size.z}));
        return;
    }
    // Ground is a slab 1 thick whose top is at the piece's height, whatever its size.y says: at
    // height 0 it reaches from -1 to 0. Other boxes stand with their foot at the piece's height.
    float h = k == "ground" ? 1.f : size.y;
    float foot = k == "ground" ? centre.y - 1 : centre.y;
    Value& o = child(geometry, object(name, {centre.x, foot + h / 2, centre.z}, {0, yaw, 0}, {size.x, h, size.z}));
    component(o, "MeshRenderer", renderer("primitive:cube", m.get(d, p.material, k, p.line)));
    component(o, "BoxCollider");
    body(o);
    // The slab is 0.3 thick on top of the walls and juts out 0.15 on each side. solids() adds the
    // same 0.3 to a building's height, so change both together. `o` must be finished by now, since
    // adding the roof to the same list may leave it dangling.
    if (k == "building") {
        // A roof slab with a lip, so tops do not read as the facade's windows.
        Value& roof = child(geometry, object(name + "Roof", {centre.x, foot + h + 0.15f, centre.z}, {0, yaw, 0},
                                            {size.x + 0.3f, 0.3f, size.z + 0.3f}));
        component(roof, "MeshRenderer", renderer("primitive:cube", m.get(d, "", "roof", p.line)));
        component(roof, "BoxCollider");
        body(roof);
    }
}

// What lies past the edge: the same ground running on to far hills in the haze, and an
// unseen fence at the edge so nobody walks off the world.
Value surroundings(const LevelData& d, const Materials& m) {
    // Starts inside out so that the first ground piece sets both corners. If there is none, lo
    // stays above hi and an empty section is returned, with no fields, hills or fence.
    Vec3 lo(1e9f), hi(-1e9f);  // the ground one can walk on
    for (auto& p : d.pieces)
        if (p.kind == "ground") {
            lo = glm::min(lo, Vec3(p.position.x - p.size.x / 2, 0, p.position.z - p.size.z / 2));
            hi = glm::max(hi, Vec3(p.position.x + p.size.x / 2, 0, p.position.z + p.size.z / 2));
        }
    Value out = object("Surroundings", Vec3(0));
    if (lo.x > hi.x) return out;
    body(out);  // the unseen fence
    // A side where the water runs on past the ground stays open sea.
    bool open[4] = {false, false, false, false};  // +z, -z, +x, -x
    for (auto& p : d.pieces)
        if (p.kind == "water") {
            // The water must pass the edge by more than 1: with ground ending at z = 50, water
            // ending at 51 leaves the side closed and water ending at 52 opens it. One piece is
            // enough to open a side.
            open[0] |= p.position.z + p.size.z / 2 > hi.z + 1;
            open[1] |= p.position.z - p.size.z / 2 < lo.z - 1;
            open[2] |= p.position.x + p.size.x / 2 > hi.x + 1;
            open[3] |= p.position.x - p.size.x / 2 < lo.x - 1;
        }
    Value look = m.get(d, "", "ground", 0, {0.9f, 0.9f, 0.88f, 1});
    look.set("castShadows", false);
    constexpr float kFar = 700;
    Vec3 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    // Four slabs round the level's footprint, flush with its ground.
    struct Slab {
        // The two slabs along z also cover the corners, while the two along x are only as long as
        // the ground, so they do not overlap. For ground of 100 by 100 that makes 1500 by 700 for
        // the first pair and 700 by 100 for the second.
        Vec3 centre, size;
    } slabs[4] = {{{c.x, 0, hi.z + kFar / 2}, {2 * half.x + 2 * kFar, 1, kFar}},
                  {{c.x, 0, lo.z - kFar / 2}, {2 * half.x + 2 * kFar, 1, kFar}},
                  {{hi.x + kFar / 2, 0, c.z}, {kFar, 1, 2 * half.z}},
                  {{lo.x - kFar / 2, 0, c.z}, {kFar, 1, 2 * half.z}}};
    // At -0.52 with a thickness of 1, the tops lie at -0.02, a little under ground at height 0, so
    // the two faces do not flicker where they meet. An open side loses only its field; hills and
    // fence are still made.
    for (int i = 0; i < 4; ++i)
        if (!open[i])
            part(out, "Field", "primitive:cube", {slabs[i].centre.x, -0.52f, slabs[i].centre.z}, slabs[i].size, look);
    // Low hills in a ring, far enough to sit in the fog.
    float ring = std::max(half.x, half.z) + 90;
    // Hills are the land's own: a town's paving gives way to grass, unless told otherwise.
    std::string land = d.materialFor("hills");
    // When the level names neither a hills nor a ground material, land stays empty and get() falls
    // back to "hills" and then "default". Once land has a value it counts as a name given, so the
    // table must hold it, "grass" included.
    if (land.empty()) {
        const std::string g = d.materialFor("ground");
        land = g == "pavement" || g == "asphalt" || g == "concrete" || g == "gravel" ? "grass" : g;
    }
    Value hill = m.get(d, land, "hills", 0, {0.72f, 0.74f, 0.7f, 1});
    hill.set("castShadows", false);
    // One hill every 20 degrees. The remainders vary distance, height and width without random
    // numbers, so a level looks the same on each build. For i = 1 they are 2, 4 and 1: 36 further
    // out than the ring, 42 high and 115 wide.
    for (int i = 0; i < 18; ++i) {
        float a = float(i) / 18 * 6.2831853f;
        float r = ring + float((i * 37) % 5) * 18;
        float h = 18 + float((i * 53) % 7) * 6;
        float w = 90 + float((i * 29) % 4) * 25;
        // The centre sinks by a quarter of the height, so only the top quarter of the sphere
        // shows: a hill of 42 rises 10.5 above 0.
        part(out, "Hill", "primitive:sphere", {c.x + std::cos(a) * r, -h * 0.25f, c.z + std::sin(a) * r}, {w, h, w * 0.8f},
             hill, {0, glm::degrees(a), 0});
    }
    // The fence: colliders only, just past the walkable ground.
    collider(out, {c.x, 3, hi.z + 0.5f}, {2 * half.x + 2, 6, 1});
    // Each wall is 1 thick and centred 0.5 past the edge, so its inner face is on the edge, and it
    // stands from 0 to 6. The extra 2 in length carries it past both ends and closes the corners.
    collider(out, {c.x, 3, lo.z - 0.5f}, {2 * half.x + 2, 6, 1});
    collider(out, {hi.x + 0.5f, 3, c.z}, {1, 6, 2 * half.z + 2});
    collider(out, {lo.x - 0.5f, 3, c.z}, {1, 6, 2 * half.z + 2});
    return out;
}

// Lets fields in a level file refer to objects by short names while setFields() applies them.
class LevelContext : public engine::LoadContext {
public:
    explicit LevelContext(GameObject& root) : root_(root) {}
    // A path in the level, or just the name of a soldier, waypoint group or point.
    engine::Handle resolveObject(const std::string& path) override {
        // The first match wins: the full path, then the listed sections in their order, so a
        // soldier is found before a point of the same name. Last come the root's other groups,
        // which reaches NPC teams, whose names come from the level. Geometry and Props are left
        // out of that last search so that a piece's generated name is not matched.
        GameObject* o = root_.find(path);
        for (const char* section : {"NPCs/", "Waypoints/", "Points/", "Spawners/", "Triggers/"})
            if (!o) o = root_.find(section + path);
        if (!o)
            for (auto& group : root_.children())
                if (!o && group->name() != "Geometry" && group->name() != "Props") o = group->find(path);
        if (!o) fail("no object '" + path + "' in the level");
        return o->handle();
    }

private:
    GameObject& root_;
};

// Applies the overrides in list order and stops at the first that fails, leaving the earlier ones
// set; build() then destroys the whole level. The objects that fields refer to must exist by now.
void setFields(GameObject& root, engine::Component& c, const std::vector<FieldOverride>& fields, const std::string& file,
               int line, const std::string& what) {
    LevelContext ctx(root);
    // Carries the line along with the file, so errors raised while a value is converted point at
    // the record too.
    ctx.file = file + ":" + std::to_string(line);
    ctx.objectPath = what;
    const engine::TypeInfo& type = c.type();
    for (auto& f : fields) {
        const engine::FieldInfo* info = type.field(f.name);
        // A field that can be seen but has no setter is refused just like an unknown one.
        if (!info || !info->set)
            throw LevelError(ctx.file + ": " + what + ": field '" + f.name + "': " + type.name + " has no such field");
        engine::FieldScope scope(ctx, type.name + "." + f.name);
        try {
            info->set(&c, f.value, ctx);
        } catch (const LevelError&) {
            throw;
        } catch (const engine::ContentError& e) {
            throw LevelError(e.what());
        }
    }
}

// For components that come from a template and may be absent: the error names the record instead
// of leaving a null to be followed.
engine::Component& needComponent(GameObject& o, const char* type, const std::string& file, int line,
                                 const std::string& what) {
    engine::Component* c = o.getComponent(std::string_view(type));
    if (!c) throw LevelError(file + ":" + std::to_string(line) + ": " + what + ": its object has no " + type);
    return *c;
}

}  // namespace

// Gives the boxes that placements are tested against, with centre.y at the foot rather than the
// middle. Roads and water have nothing to stand on, and ramps are handled by surfaces().
std::vector<LevelSolid> LevelBuilder::solids(const LevelData& d) {
    std::vector<LevelSolid> out;
    for (auto& p : d.pieces) {
        const std::string& k = p.kind;
        if (k == "road" || k == "water" || k == "ramp") continue;
        if (const PropRecipe* r = PropRecipe::find(k)) {
            Vec3 b = r->box * p.scale;
            // Only the raised deck becomes a box, so the space beneath it stays free for
            // placements. Both its height above the foot and its size follow the piece's scale.
            if (r->footing == Footing::Deck) {
                out.push_back({p.line, k + " deck", {p.position.x, p.position.y + r->deck.foot * p.scale, p.position.z},
                               r->deck.size * p.scale, p.yaw});
                continue;
            }
            // Set after scaling, so the height is 2 at any scale, while the width and depth still
            // follow it.
            if (r->footing == Footing::Trunk) b.y = 2;
            out.push_back({p.line, k, p.position, b, p.yaw});
            continue;
        }
        Vec3 centre = p.position, size = p.size;
        float yaw = p.yaw;
        if (k == "wall") segment(p, centre, size, yaw);
        // Same slab as piece() makes: with the ground at 0 the foot is at -1 and the top at 0.
        if (k == "ground") {
            centre.y -= 1;
            size.y = 1;
        }
        if (k == "building") size.y += 0.3f;
        out.push_back({p.line, k, centre, size, yaw});
    }
    return out;
}

// Surfaces are worked out once, since moving a placement does not change them. The first bad
// placement throws, and those before it have already been moved, so the data should not be used
// after an error.
void LevelBuilder::settle(LevelData& d) {
    Surfaces s = surfaces(d);
    place(s, d.file, 0, "player", d.playerStart, d.playerGroundY);
    for (auto& n : d.npcs) place(s, d.file, n.line, "npc " + n.name, n.position, n.groundY);
    for (auto& sp : d.spawners) place(s, d.file, sp.line, "spawner " + sp.name, sp.position, sp.groundY);
    for (auto& g : d.waypoints)
        for (size_t i = 0; i < g.points.size(); ++i) {
            Vec3& p = g.points[i];
            // A height below -1000 marks a waypoint given without one; it is then sought from 0,
            // like other ground placements.
            bool ground = p.y < -1000;
            if (ground) p.y = 0;
            place(s, d.file, g.line, "waypoints " + g.name + " point " + std::to_string(i + 1), p, ground);
        }
    // Points are sought from 0 whatever height they hold, so one cannot be put on a roof.
    for (auto& p : d.points) place(s, d.file, p.line, "point " + p.name, p.position, true);
}

std::string LevelBuilder::npcTemplatePath(const std::string& name, const LevelBuildOptions& o) {
    // A name with a slash is used exactly as written, so it has to bring its own extension.
    if (name.find('/') != std::string::npos) return name;
    return o.npcTemplates + name + ".json";
}

namespace {

// --- the level's sections, as content entries --------------------------------

Value airSection(const LevelData& d) {
    Value air = object("Air", Vec3(0));
    Value rs = Value::Map{};
    rs.set("ambient", color(d.air.ambient));
    rs.set("fog", d.air.fog);
    rs.set("fogColor", color(d.air.fogColor));
    rs.set("fogStart", double(d.air.fogStart));
    rs.set("fogEnd", double(d.air.fogEnd));
    rs.set("skyTop", color(d.air.skyTop));
    rs.set("skyHorizon", color(d.air.skyHorizon));
    rs.set("skyBottom", color(d.air.skyBottom));
    component(air, "RenderSettings", std::move(rs));
    // The light's direction comes from pitch and yaw. No type is set, so the component keeps its
    // default, unlike the lamps, which ask for Point.
    Value& sun = child(air, object("Sun", {0, 50, 0}, {d.air.sunPitch, d.air.sunYaw, 0}));
    Value sl = Value::Map{};
    sl.set("color", color(d.air.sunColor));
    sl.set("intensity", double(d.air.sunIntensity));
    sl.set("shadows", true);
    component(sun, "Light", std::move(sl));
    return air;
}

Value lightsSection(const LevelData& d, const Materials& m) {
    Value lights = object("Lights", Vec3(0));
    for (auto& l : d.lights) {
        Value& lamp = child(lights, object("Lamp", l.position));
        Value lf = Value::Map{};
        lf.set("type", "Point");
        lf.set("color", color(l.color));
        lf.set("intensity", double(l.intensity));
        lf.set("range", double(l.range));
        component(lamp, "Light", std::move(lf));
        // The bulb takes on the colour of its light and is unlit, so it looks bright whatever
        // falls on it.
        Value bulb = m.get(d, "", "lamp", l.line, l.color);
        bulb.set("unlit", true);
        part(lamp, "Bulb", "primitive:sphere", {0, 0, 0}, Vec3(0.35f), std::move(bulb));
        // The post hangs from the lamp down to height 0: for a lamp at 4, its centre is at -2 and
        // the collider is 4 tall. The cylinder gets half that as scale, which fits a mesh 2 tall
        // at scale 1. Lamps without a post get no collider or body.
        if (l.post && l.position.y > 1) {
            part(lamp, "Post", "primitive:cylinder", {0, -l.position.y / 2, 0}, {0.16f, l.position.y / 2, 0.16f},
                 m.get(d, "", "post", l.line));
            collider(lamp, {0, -l.position.y / 2, 0}, {0.2f, l.position.y, 0.2f});
            body(lamp);
        }
    }
    return lights;
}

Value waypointsSection(const LevelData& d, const engine::TypeInfo* wgType) {
    // Sections and groups sit at the origin, so the level's coordinates can be used as they are.
    // The names Waypoint1, Waypoint2 and so on are what waypointLists() later builds its paths
    // from.
    Value groups = object("Waypoints", Vec3(0));
    for (auto& g : d.waypoints) {
        Value& go = child(groups, object(g.name, Vec3(0)));
        if (wgType) component(go, "WaypointGroup");
        for (size_t i = 0; i < g.points.size(); ++i) child(go, object("Waypoint" + std::to_string(i + 1), g.points[i]));
    }
    return groups;
}

// NPCs under their group: "NPCs" wakes with the level, teams wait to be switched on.
Value::List npcSections(const LevelData& d, const LevelBuildOptions& o) {
    // "NPCs" comes first and is made even when empty; other groups follow in the order they first
    // appear. Within a group the NPCs keep the order of the data, which npcOrders() relies on to
    // find them again.
    std::vector<std::string> groupNames{"NPCs"};
    Value::List npcGroups;
    for (auto& n : d.npcs)
        if (std::find(groupNames.begin(), groupNames.end(), n.group) == groupNames.end()) groupNames.push_back(n.group);
    for (auto& g : groupNames) {
        Value go = object(g, Vec3(0));
        if (g != "NPCs") go.set("active", false);
        for (auto& n : d.npcs) {
            if (n.group != g) continue;
            // Built by hand instead of with object(), since the template supplies the rest. It has
            // no components or children list, so component() and child() must not be used on it.
            Value e = Value::Map{};
            e.set("template", LevelBuilder::npcTemplatePath(n.templ, o));
            e.set("name", n.name);
            e.set("position", vec(n.position));
            e.set("rotation", vec({0, n.yaw, 0}));
            child(go, std::move(e));
        }
        npcGroups.push_back(std::move(go));
    }
    return npcGroups;
}

Value triggersSection(const LevelData& d) {
    Value triggers = object("Triggers", Vec3(0));
    for (auto& t : d.triggers) {
        // The record's position is at the foot, while the collider is centred on its object: a
        // trigger 4 high at 0 is placed at 2. The size goes on the collider and the scale stays 1.
        Value& go = child(triggers, object(t.name, {t.position.x, t.position.y + t.size.y / 2, t.position.z}));
        // On the trigger layer: no round, eye or blast stops at it.
        go.set("layer", kit::layers::kTrigger);
        body(go);
        Value bc = Value::Map{};
        bc.set("isTrigger", true);
        bc.set("size", vec(t.size));
        component(go, "BoxCollider", std::move(bc));
        component(go, "MoveTrigger");
    }
    return triggers;
}

// --- orders by name, once the level's objects exist -------------------------

// Fields by name while nothing has woken yet: an NPC enables with its orders in place.
void npcOrders(GameObject& level, const LevelData& d) {
    // NPCs are matched by their place within the group, not by name, so two with the same name
    // each get their own orders. The first of a group takes child 0 and stores 1, the next takes 1
    // and leaves 2.
    std::vector<std::pair<std::string, size_t>> seen;  // children taken per group
    for (size_t i = 0; i < d.npcs.size(); ++i) {
        const NpcPlacement& n = d.npcs[i];
        size_t k = 0;
        auto it = std::find_if(seen.begin(), seen.end(), [&](auto& e) { return e.first == n.group; });
        if (it == seen.end()) seen.emplace_back(n.group, 1);
        else k = it->second++;
        GameObject& go = *level.find(n.group)->children()[k];
        std::vector<FieldOverride> fields = n.fields;
        // Added last, so it is set after any waypointGroup among the NPC's own fields. For
        // spawners the order is the other way round.
        if (!n.patrol.empty()) fields.push_back({"waypointGroup", "Waypoints/" + n.patrol});
        // Checked before the AI is looked for, so a template without one is fine as long as
        // nothing is ordered.
        if (fields.empty()) continue;
        setFields(level, needComponent(go, "AI", d.file, n.line, "npc " + n.name), fields, d.file, n.line,
                  "npc " + n.name);
    }
}

void spawnerOrders(GameObject& level, const LevelData& d, const LevelBuildOptions& o) {
    GameObject* spRoot = level.find("Spawners");
    for (size_t i = 0; i < d.spawners.size(); ++i) {
        const LevelSpawner& s = d.spawners[i];
        engine::Component& c = needComponent(*spRoot->children()[i], "NPCSpawner", d.file, s.line, "spawner " + s.name);
        std::vector<FieldOverride> fields;
        // The template field is found by its type, whatever its name, and the first one is taken.
        // Template and patrol go in ahead of the spawner's own fields, so those are set later.
        for (auto& f : c.type().fields)
            if (f.typeName == "template") {
                fields.push_back({f.name, LevelBuilder::npcTemplatePath(s.templ, o)});
                break;
            }
        if (!s.patrol.empty()) fields.push_back({"waypointGroup", "Waypoints/" + s.patrol});
        fields.insert(fields.end(), s.fields.begin(), s.fields.end());
        setFields(level, c, fields, d.file, s.line, "spawner " + s.name);
    }
}

void triggerOrders(GameObject& level, const LevelData& d) {
    GameObject* trRoot = level.find("Triggers");
    // The i-th child belongs to the i-th record because triggersSection() adds one child per
    // trigger in the same order.
    for (size_t i = 0; i < d.triggers.size(); ++i) {
        const LevelTrigger& t = d.triggers[i];
        setFields(level, needComponent(*trRoot->children()[i], "MoveTrigger", d.file, t.line, "trigger " + t.name),
                  t.fields, d.file, t.line, "trigger " + t.name);
    }
}

// A group lists its waypoints in order, in whichever list field it keeps them.
void waypointLists(GameObject& level, const LevelData& d, const engine::TypeInfo& wgType) {
    GameObject* wg = level.find("Waypoints");
    for (size_t i = 0; i < d.waypoints.size(); ++i) {
        GameObject& go = *wg->children()[i];
        engine::Component* c = go.getComponent(wgType);
        for (auto& f : wgType.fields) {
            // Takes the first field that can be set and whose type name starts with "list of",
            // then stops. A group named North with two points gets "Waypoints/North/Waypoint1" and
            // "Waypoints/North/Waypoint2"; a group without points gets an empty list.
            if (f.typeName.rfind("list of", 0) != 0 || !f.set) continue;
            Value::List paths;
            for (size_t k = 0; k < go.children().size(); ++k)
                paths.push_back("Waypoints/" + d.waypoints[i].name + "/Waypoint" + std::to_string(k + 1));
            setFields(level, *c, {{f.name, Value(std::move(paths))}}, d.file, d.waypoints[i].line,
                      "waypoints " + d.waypoints[i].name);
            break;
        }
    }
}

}  // namespace

// Works in two stages: the sections are gathered as plain data, where a failure leaves no objects
// behind, then made in one go and given their orders. The data must be settled, as heights are
// used here as they stand.
GameObject& LevelBuilder::build(engine::Runtime& rt, const LevelData& d, GameObject& parent, const LevelBuildOptions& o) {
    Materials m(o.materials);
    Value root = object("Level", Vec3(0));
    // Made inactive so that the passes below can set fields before any component in the level is
    // enabled.
    root.set("active", false);
    Value air = airSection(d);
    Value geometry = object("Geometry", Vec3(0));
    Value props = object("Props", Vec3(0));
    for (size_t i = 0; i < d.pieces.size(); ++i) piece(geometry, props, d.pieces[i], d, m, int(i + 1));
    Value backdrop = surroundings(d, m);
    Value lights = lightsSection(d, m);
    // Null when no such type is registered; the waypoint objects are still made, but without the
    // component, and the pass that fills the lists is skipped.
    const engine::TypeInfo* wgType = engine::TypeRegistry::instance().find("WaypointGroup");
    Value groups = waypointsSection(d, wgType);
    Value::List npcGroups = npcSections(d, o);
    Value triggers = triggersSection(d);
    Value spawners = object("Spawners", Vec3(0));
    // One child per record in the data's order, which spawnerOrders() counts on.
    for (auto& s : d.spawners) component(child(spawners, object(s.name, s.position, {0, s.yaw, 0})), "NPCSpawner");
    Value points = object("Points", Vec3(0));
    for (auto& p : d.points) child(points, object(p.name, p.position, {0, p.yaw, 0}));
    Value views = object("Views", Vec3(0));
    for (size_t i = 0; i < d.views.size(); ++i)
        child(views, object("View" + std::to_string(i + 1), d.views[i].position, d.views[i].euler));

    // Sections go in last: a reference into a list does not survive the list growing.
    for (Value* section : {&air, &geometry, &props, &backdrop, &lights, &groups})
        child(root, std::move(*section));
    for (auto& g : npcGroups) child(root, std::move(g));
    for (Value* section : {&triggers, &spawners, &points, &views}) child(root, std::move(*section));

    GameObject* made = nullptr;
    try {
        engine::Template t{d.file, std::move(root)};
        made = &rt.instantiate(t, &parent);
    } catch (const LevelError&) {
        throw;
    } catch (const engine::ContentError& e) {
        throw LevelError(std::string(e.what()));
    }
    GameObject& level = *made;
    // These passes can throw once the level already exists, so any failure destroys it before
    // going on to the caller, who is not left with a level half set up.
    try {
        npcOrders(level, d);
        spawnerOrders(level, d, o);
        triggerOrders(level, d);
        if (wgType) waypointLists(level, d, *wgType);
    } catch (...) {
        rt.destroy(level);
        throw;
    }
    return level;
}

}  // namespace sortie
