"""The catalogue weapons' shapes as numbers: what tools/make_weapon_models.py builds in
Blender and what tools/make_player.py needs to place the view (sight line, muzzle).
Plain Python, no Blender.

Axes are Blender's, in metres: +X along the barrel, +Y to the weapon's left, +Z up; the
receiver's centre is the origin. (glTF's +X along the barrel, +Z to the right.)"""

# name: length scale, barrel length, magazine length, stock length, bulk (height scale),
# sight kind ("iron", "dot", "holo", "scope"), magazine kind ("curved", "straight", "box",
# "drum"), and extras.
SHAPES = {
    "Ranger M4": dict(L=1.0, barrel=0.42, mag=0.2, stock=0.26, bulk=1.0, sight="iron", magk="curved"),
    "Falcon SMG": dict(L=0.75, barrel=0.16, mag=0.24, stock=0.2, bulk=0.95, sight="iron", magk="straight",
                       folding=True),
    "Vanguard K7": dict(L=1.0, barrel=0.46, mag=0.2, stock=0.27, bulk=1.0, sight="dot", magk="curved"),
    "Tempest LMG": dict(L=1.12, barrel=0.52, mag=0.16, stock=0.3, bulk=1.2, sight="iron", magk="drum",
                        bipod=True, handle=True),
    "Bulwark BR": dict(L=1.08, barrel=0.5, mag=0.16, stock=0.3, bulk=1.05, sight="scope", magk="box"),
    "Viper X": dict(L=0.92, barrel=0.38, mag=0.19, stock=0.24, bulk=0.95, sight="holo", magk="curved"),
    "Longshot 700": dict(L=1.15, barrel=0.7, mag=0.08, stock=0.34, bulk=1.0, sight="scope", magk="box",
                         bolt=True, cheek=True),
    "Hawkeye SR": dict(L=1.1, barrel=0.6, mag=0.14, stock=0.3, bulk=1.0, sight="scope", magk="box", cheek=True),
    "Nightfall .50": dict(L=1.3, barrel=0.85, mag=0.14, stock=0.36, bulk=1.3, sight="scope", magk="box",
                          bolt=True, bipod=True, brake=True),
}


def dims(name):
    """The points every builder agrees on, for one weapon."""
    s = SHAPES[name]
    L, b = s["L"], s["bulk"]
    d = dict(s)
    d["rx0"], d["rx1"] = -0.2 * L, 0.2 * L            # receiver
    d["rz0"], d["rz1"] = -0.05 * b, 0.05 * b
    d["rw"] = 0.062 * (0.9 + 0.1 * b)
    d["rail"] = d["rz1"] + 0.012                       # top of the rail
    d["hx0"], d["hx1"] = 0.17 * L, 0.17 * L + 0.27 * L  # handguard
    d["hr"] = 0.034 * b
    d["bz"] = 0.012 * b                                # barrel axis height
    d["br"] = 0.011 * b
    d["muzzle"] = d["hx1"] + s["barrel"] * L * 0.62
    d["gx"] = -0.1 * L                                 # pistol grip, under the receiver's back
    d["mx"] = 0.05 * L                                 # magazine well
    d["sx0"] = d["rx0"] - s["stock"]                   # stock butt
    # The sight line: where the eye looks along. Rear aperture near the eye, front post at the
    # handguard's end; scopes sit higher on rings.
    d["sight_z"] = d["rail"] + (0.032 if s["sight"] == "iron" else 0.036 if s["sight"] in ("dot", "holo") else 0.04)
    d["rear_x"] = d["rx0"] + 0.05
    d["front_x"] = d["hx1"] - 0.012
    return d


def sight_height(name):
    return dims(name)["sight_z"]


def muzzle_tip(name):
    return dims(name)["muzzle"]
