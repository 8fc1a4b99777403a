#pragma once
// The props a level places, one recipe a kind: its collision box, what placements stand on,
// the parts drawn and the colliders. A new prop kind is one more row in PropRecipe.cpp.
#include <span>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Value.h"

namespace sortie {

using engine::Color;
using engine::Vec3;

// A primitive in the prop's own frame: centred at `centre`, scaled to `size`.
struct PropPart {
    const char* name;
    const char* mesh;
    Vec3 centre, size;
    const char* material;  // a kind in the level's material table; null: the flat `color`
    Color tint{1, 1, 1, 1};
    Vec3 euler{0};
    const char* color = nullptr;  // "#rrggbb", the same in every level
};

struct PropCollider {
    Vec3 centre, size;
    Vec3 euler{0};
};

struct PropComponent {
    const char* type;
    engine::Value fields;
};

// What a recipe makes of one prop, for the builder to turn into objects.
class PropDrawing {
public:
    PropDrawing(Vec3 box, Vec3 at) : box(box), at_(at) {}

    void part(const char* name, const char* mesh, Vec3 centre, Vec3 size, const char* material,
              Color tint = {1, 1, 1, 1}, Vec3 euler = Vec3(0)) {
        parts.push_back({name, mesh, centre, size, material, tint, euler});
    }
    void flatPart(const char* name, const char* mesh, Vec3 centre, Vec3 size, const char* color) {
        parts.push_back({name, mesh, centre, size, nullptr, {1, 1, 1, 1}, Vec3(0), color});
    }
    void collider(Vec3 centre, Vec3 size, Vec3 euler = Vec3(0)) { colliders.push_back({centre, size, euler}); }
    void component(const char* type, engine::Value fields) { components.push_back({type, std::move(fields)}); }
    // A colour that varies with the place, from palette 0 (crates of goods) or 1 (vehicles).
    Color paint(int palette) const;

    const Vec3 box;  // the recipe's collision box
    std::vector<PropPart> parts;
    std::vector<PropCollider> colliders;
    std::vector<PropComponent> components;

private:
    Vec3 at_;
};

// How the placement checks see a prop: what a soldier or the player can stand on.
enum class Footing {
    Box,    // the collision box, top and all
    Trunk,  // a trunk 2 m high whatever the scale: never a platform
    Deck,   // only the deck high up (legs below it leave the ground open)
};

struct PropDeck {
    float foot = 0;  // height of its underside at scale 1
    Vec3 size{0};
};

struct PropRecipe {
    const char* kind;
    Vec3 box;  // collision footprint (width, height, depth) at scale 1
    void (*draw)(PropDrawing&);
    void (*solid)(PropDrawing&) = nullptr;  // its colliders; none: the box itself
    Footing footing = Footing::Box;
    PropDeck deck{};

    // Null for a kind that is not a prop.
    static const PropRecipe* find(std::string_view kind);
    static std::span<const PropRecipe> all();
    // The parts, colliders and components of one placed at `at` (the level's frame).
    PropDrawing make(Vec3 at) const;
};

}  // namespace sortie
