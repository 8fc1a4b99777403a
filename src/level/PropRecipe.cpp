/*
 * Describes props as data: each row of one table pairs a kind with its box and plain functions
 * that fill a PropDrawing with parts, colliders and components. A caller finds a row with `find`,
 * or walks them with `all`, then calls `make`, which runs the drawing function first and then
 * settles the colliders. No game object is created here. The row functions capture nothing, so two
 * props of one kind can differ only through the box and position their PropDrawing holds.
 */
#include "level/PropRecipe.h"

#include <cmath>
#include <initializer_list>

namespace sortie {

namespace {

constexpr const char* kCube = "primitive:cube";
constexpr const char* kCylinder = "primitive:cylinder";
constexpr const char* kSphere = "primitive:sphere";

// Legs, wheels and posts stand at the four (or six) corners: x alternates, z steps.
float side(int i, float x) { return i % 2 ? x : -x; }

// A trunk standing on the ground (a cylinder is drawn about its centre) under round crowns.
struct Crown {
    Vec3 centre, size;
};
// `trunk.y` is half the trunk's height and serves as both centre height and scale: 1.6 gives a
// trunk from the ground to 3.2.
void tree(PropDrawing& s, Vec3 trunk, const char* crown, const char* leaves, std::initializer_list<Crown> crowns) {
    s.part("Trunk", kCylinder, {0, trunk.y, 0}, trunk, "bark");
    for (const Crown& c : crowns) s.part(crown, kSphere, c.centre, c.size, leaves);
}

// Heights count from the ground at y = 0. A row that leaves out its second function collides as
// its whole box; the trees and the pole pass nullptr there only to reach the footing after it.
const PropRecipe kRecipes[] = {
    {"crate", {1.2f, 1.2f, 1.2f}, [](PropDrawing& s) { s.part("Crate", kCube, {0, s.box.y / 2, 0}, s.box, "crate"); }},
    {"barrel", {0.65f, 0.95f, 0.65f},
     [](PropDrawing& s) {
         // A cylinder's y scale is half its height, so half of 0.95 is both centre and scale, and
         // the barrel spans 0 to 0.95.
         s.part("Barrel", kCylinder, {0, s.box.y / 2, 0}, {0.6f, s.box.y / 2, 0.6f}, "barrel", s.paint(0));
     }},
    {"container", {2.45f, 2.6f, 6.1f},
     [](PropDrawing& s) { s.part("Box", kCube, {0, s.box.y / 2, 0}, s.box, "container", s.paint(0)); }},
    {"car", {1.85f, 1.5f, 4.3f},
     [](PropDrawing& s) {
         // The body spans 0.27 to 0.97 and the cabin starts at 0.925, so they overlap and leave no
         // gap. Wheels of 0.66 across, centred at 0.33, touch the ground; the turn of 90 about z
         // lays their axles across the car.
         s.part("Body", kCube, {0, 0.62f, 0}, {1.8f, 0.7f, 4.2f}, "car", s.paint(1));
         s.part("Cabin", kCube, {0, 1.2f, -0.2f}, {1.6f, 0.55f, 2.2f}, "glass");
         for (int i = 0; i < 4; ++i)
             s.part("Wheel", kCylinder, {side(i, 0.82f), 0.33f, i < 2 ? 1.35f : -1.35f}, {0.66f, 0.12f, 0.66f}, "tyre",
                    {1, 1, 1, 1}, {0, 0, 90});
     }},
    {"truck", {2.5f, 3.1f, 7.4f},
     [](PropDrawing& s) {
         s.part("Cab", kCube, {0, 1.4f, 2.7f}, {2.4f, 2.2f, 2}, "car", s.paint(1));
         s.part("Cargo", kCube, {0, 1.75f, -1}, {2.5f, 2.7f, 5.2f}, "canvas");
         for (int i = 0; i < 6; ++i)
             s.part("Wheel", kCylinder, {side(i, 1.1f), 0.5f, i < 2 ? 2.7f : i < 4 ? -0.4f : -2.4f}, {1, 0.2f, 1}, "tyre",
                    {1, 1, 1, 1}, {0, 0, 90});
     },
     [](PropDrawing& s) {
         // The lower cab and the taller cargo bed as they are drawn.
         s.collider({0, 1.25f, 2.7f}, {2.4f, 2.5f, 2});
         // Runs from the ground to 3.1, closing the space under the bed, and its front edge at z =
         // 1.7 meets the cab's back, where the drawn cargo stops at 1.6.
         s.collider({0, 1.55f, -1}, {2.5f, 3.1f, 5.4f});
     }},
    {"tree", {0.55f, 4, 0.55f},
     [](PropDrawing& s) {
         // The collider is the narrow box round the trunk, so the crowns, which begin at 2.6,
         // block nothing.
         tree(s, {0.45f, 1.6f, 0.45f}, "Crown", "leaves",
              {{{0, 4.2f, 0}, {3.6f, 3.2f, 3.6f}}, {{0.6f, 5.2f, 0.3f}, {2.4f, 2.2f, 2.4f}}});
     },
     nullptr, Footing::Trunk},
    {"pine", {0.55f, 4, 0.55f},
     [](PropDrawing& s) {
         tree(s, {0.4f, 1.5f, 0.4f}, "Needles", "needles",
              {{{0, 3.2f, 0}, {3.2f, 2.6f, 3.2f}}, {{0, 4.9f, 0}, {2.3f, 2.2f, 2.3f}}, {{0, 6.3f, 0}, {1.3f, 1.8f, 1.3f}}});
     },
     nullptr, Footing::Trunk},
    {"rock", {2.2f, 1.3f, 1.9f},
     [](PropDrawing& s) {
         // Sunk into the ground: before the tilt the sphere spans -0.4 to 1.3, its top level with
         // the box.
         s.part("Rock", kSphere, {0, 0.45f, 0}, {2.5f, 1.7f, 2.2f}, "rock", {1, 1, 1, 1}, {8, 20, 5});
     }},
    {"pole", {0.35f, 8, 0.35f},
     [](PropDrawing& s) {
         s.part("Pole", kCylinder, {0, 4, 0}, {0.3f, 4, 0.3f}, "bark");
         s.part("Bar", kCube, {0, 7.4f, 0}, {2.4f, 0.15f, 0.15f}, "bark");
     },
     nullptr, Footing::Trunk},
    {"tent", {3.2f, 2.1f, 4.2f},
     [](PropDrawing& s) {
         // A 2.2 slope at 45 degrees covers about 1.56 sideways, so a centre 0.78 out brings its
         // upper edge to the ridge at x = 0.
         s.part("Left", kCube, {-0.78f, 1.0f, 0}, {2.2f, 0.08f, 4.2f}, "canvas", {1, 1, 1, 1}, {0, 0, 45});
         s.part("Right", kCube, {0.78f, 1.0f, 0}, {2.2f, 0.08f, 4.2f}, "canvas", {1, 1, 1, 1}, {0, 0, -45});
     },
     [](PropDrawing& s) {
         // The two canvas slopes, not the box round them: a head that shows over the ridge is hit.
         // A hair steeper than the canvas, so no agent ever takes the slope for a floor.
         s.collider({-0.78f, 1.0f, 0}, {2.2f, 0.12f, 4.2f}, {0, 0, 46});
         s.collider({0.78f, 1.0f, 0}, {2.2f, 0.12f, 4.2f}, {0, 0, -46});
     }},
    {"tower", {3.6f, 6, 3.6f},
     [](PropDrawing& s) {
         // The levels stack: legs end at 5.7, the deck fills 5.7 to 6.0 and the rails stand on it
         // up to 7.0. Moving one means moving those above it.
         for (int i = 0; i < 4; ++i)
             s.part("Leg", kCube, {side(i, 1.5f), 2.85f, i < 2 ? 1.5f : -1.5f}, {0.25f, 5.7f, 0.25f}, "timber");
         s.part("Deck", kCube, {0, 5.85f, 0}, {3.6f, 0.3f, 3.6f}, "timber");
         s.part("Rail", kCube, {0, 6.5f, 1.75f}, {3.6f, 1.0f, 0.1f}, "timber");
         s.part("Rail", kCube, {1.75f, 6.5f, 0}, {0.1f, 1.0f, 3.6f}, "timber");
         s.part("Roof", kCube, {0, 8.2f, 0}, {4, 0.15f, 4}, "roof");
         for (int i = 0; i < 4; ++i)
             s.part("Post", kCube, {side(i, 1.7f), 7.4f, i < 2 ? 1.7f : -1.7f}, {0.12f, 1.7f, 0.12f}, "timber");
     },
     [](PropDrawing& s) {
         for (int i = 0; i < 4; ++i) s.collider({side(i, 1.5f), 2.85f, i < 2 ? 1.5f : -1.5f}, {0.3f, 5.7f, 0.3f});
         // The underside, 5.85 - 0.15 = 5.7, is repeated with the size in this row's PropDeck;
         // change them together.
         s.collider({0, 5.85f, 0}, {3.6f, 0.3f, 3.6f});
         s.collider({0, 6.5f, 1.75f}, {3.6f, 1.0f, 0.1f});
         s.collider({1.75f, 6.5f, 0}, {0.1f, 1.0f, 3.6f});
     },
     Footing::Deck, {5.7f, {3.6f, 0.3f, 3.6f}}},
    {"tank", {3.4f, 2.3f, 7},
     [](PropDrawing& s) {
         s.part("Hull", kCube, {0, 0.85f, 0}, {3.4f, 1.2f, 7}, "armor");
         s.part("Turret", kCube, {0, 1.85f, -0.3f}, {2.2f, 0.8f, 3}, "armor");
         // Tipped 90 degrees about x, the cylinder's height becomes the gun's length, from z = 1.0
         // to 4.8.
         s.part("Gun", kCylinder, {0, 1.9f, 2.9f}, {0.25f, 1.9f, 0.25f}, "armor", {1, 1, 1, 1}, {90, 0, 0});
         s.part("Tracks", kCube, {0, 0.4f, 0}, {3.6f, 0.8f, 7.2f}, "tyre");
     }},
    {"fence", {0.12f, 1.2f, 4}, [](PropDrawing& s) { s.part("Fence", kCube, {0, s.box.y / 2, 0}, s.box, "fence"); }},
    {"sandbags", {2.6f, 1.0f, 0.9f},
     [](PropDrawing& s) { s.part("Bags", kCube, {0, s.box.y / 2, 0}, s.box, "sandbag"); }},
    {"supply", {1.1f, 0.75f, 0.7f},
     [](PropDrawing& s) {
         // An ammunition crate: olive, with a yellow band a player learns to look for.
         const Vec3 b = s.box;
         s.part("Crate", kCube, {0, b.y / 2, 0}, b, "crate", {0.42f, 0.52f, 0.28f, 1});
         // Two centimetres larger than the crate, so the band stands one proud on each side and
         // does not flicker against the crate's faces.
         s.flatPart("Band", kCube, {0, b.y * 0.62f, 0}, {b.x + 0.02f, 0.12f, b.z + 0.02f}, "#e8c22e");
         // Walking up to it restocks every gun carried, a few times, with a pause between.
         engine::Value f = engine::Value::Map{};
         f.set("grenades", 0);
         f.set("refillAmmo", true);
         f.set("reach", 1.9);
         f.set("uses", 3);
         f.set("cooldown", 20);
         s.component("SupplyCrate", std::move(f));
     }},
};

}  // namespace

// The colour is worked out from x and z, so a prop in the same place gets the same one again. At x
// = 10, z = 5 the sum is 88.5, cut to 88, and 88 % 5 picks entry 3. `std::abs` keeps the index
// from going negative; `palette` is not checked and must be 0 or 1.
Color PropDrawing::paint(int palette) const {
    static const Color palettes[2][5] = {
        {{0.72f, 0.2f, 0.16f, 1}, {0.16f, 0.34f, 0.62f, 1}, {0.2f, 0.5f, 0.3f, 1}, {0.85f, 0.5f, 0.14f, 1}, {0.6f, 0.6f, 0.58f, 1}},
        {{0.85f, 0.85f, 0.82f, 1}, {0.2f, 0.22f, 0.25f, 1}, {0.55f, 0.1f, 0.1f, 1}, {0.3f, 0.4f, 0.5f, 1}, {0.75f, 0.7f, 0.55f, 1}}};
    int h = int(std::abs(at_.x * 7.3f + at_.z * 3.1f)) % 5;
    return palettes[palette][h];
}

// Matches the exact spelling, case included, and the first matching row wins. The pointer leads
// into a static table, so the caller must not free it.
const PropRecipe* PropRecipe::find(std::string_view kind) {
    for (const PropRecipe& r : kRecipes)
        if (kind == r.kind) return &r;
    return nullptr;
}

std::span<const PropRecipe> PropRecipe::all() { return kRecipes; }

// The box is passed at scale 1, as are the parts and colliders made from it; `at` shifts none of
// them and only feeds `paint`.
PropDrawing PropRecipe::make(Vec3 at) const {
    PropDrawing s(box, at);
    draw(s);
    if (solid) solid(s);
    else s.collider({0, box.y / 2, 0}, box);
    return s;
}

}  // namespace sortie
