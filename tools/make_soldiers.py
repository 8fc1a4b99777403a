"""Builds the soldiers with Blender: one skinned figure per kind (rifleman, sniper, heavy,
hunter) on one skeleton, and the skeleton's animations, exported as glTF binaries.

    blender -b -P tools/make_soldiers.py [-- content]

Writes models/soldier_<kind>.glb (mesh, skin, no animations), models/soldier_anims.glb
(the rifleman with every clip: the animator plays these on every kind) and the uniform
palettes textures/soldiers/<side>.png. Colours come from a palette picture: every face's
texture coordinates sit in the middle of one cell, so a side is a different picture and
the whole figure stays one draw.

Blender axes: Z up, the figure faces -Y, its left hand at +X (glTF: faces +Z, left at +X).
"""
import math
import os
import struct
import sys
import zlib

import bmesh
import bpy
from mathutils import Matrix, Quaternion, Vector

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[sys.argv.index("--") + 1] if "--" in sys.argv else os.path.join(HERE, "..", "content")
FPS = 30

# ---------------------------------------------------------------------------
# Palette: an 8 x 8 grid of colour cells.

CELLS = ["skin", "jacket", "trousers", "boots", "vest", "helmet", "gloves", "metal",
         "furniture", "armour", "ghillie", "cap", "pouch", "dark", "visor", "band",
         "jacket_dark", "strap", "lens", "hair", "mask"]
GRID = 8
CELL_PX = 4


def cell_uv(name):
    i = CELLS.index(name)
    return ((i % GRID + 0.5) / GRID, 1 - (i // GRID + 0.5) / GRID)


def rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


COMMON = {"skin": "#c8946e", "boots": "#2a2622", "gloves": "#34302a", "metal": "#2b2d30",
          "furniture": "#3a3632", "dark": "#141414", "visor": "#1d2a33", "strap": "#2e2b26",
          "lens": "#0d1620", "hair": "#2b2119", "mask": "#34332e"}
# Sides: what tells them apart at a glance is the jacket, vest and helmet.
SIDES = {
    # Enemies: tan and brown, dark enough to stand out from sand and grass alike.
    "enemy": {"jacket": "#8f7a52", "jacket_dark": "#6e5c3c", "trousers": "#5f5138", "vest": "#4a3f2c",
              "helmet": "#5a4e36", "armour": "#3f3a30", "ghillie": "#5d5a3a", "cap": "#3a2e22",
              "pouch": "#54472f", "band": "#8a2a22"},
    # Allies: slate blue all over, a light grey vest and a bright band.
    "ally": {"jacket": "#3e5f8a", "jacket_dark": "#2f4a6e", "trousers": "#34465e", "vest": "#7c8794",
             "helmet": "#3a5578", "armour": "#5d6d80", "ghillie": "#4f6a55", "cap": "#2c3e5a",
             "pouch": "#7d8894", "band": "#4fc3f7"},
    # The match's two teams.
    "red": {"jacket": "#7e3a30", "jacket_dark": "#5e2a24", "trousers": "#3e3230", "vest": "#2e2a28",
            "helmet": "#5e2e28", "armour": "#3a3030", "ghillie": "#5a4a3a", "cap": "#4a2420",
            "pouch": "#3a3330", "band": "#e0483a"},
    "blue": {"jacket": "#2f5570", "jacket_dark": "#223f55", "trousers": "#2b3540", "vest": "#283038",
             "helmet": "#274258", "armour": "#2e3a46", "ghillie": "#3e5248", "cap": "#1e3040",
             "pouch": "#2c3640", "band": "#3fa0ff"},
}


def write_png(path, w, h, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def palette_rows(side):
    colours = dict(COMMON)
    colours.update(SIDES[side])
    size = GRID * CELL_PX
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            i = (y // CELL_PX) * GRID + x // CELL_PX
            row.extend(rgb(colours[CELLS[i]]) if i < len(CELLS) else (255, 0, 255))
        rows.append(row)
    return size, rows


# ---------------------------------------------------------------------------
# Skeleton: name, parent, head, tail (metres, Blender axes).

def mirror_x(p):
    return (-p[0], p[1], p[2])


BONES = [
    ("Root", None, (0, 0, 0), (0, -0.2, 0)),
    ("Hips", "Root", (0, 0, 0.96), (0, 0, 1.06)),
    ("Spine", "Hips", (0, 0, 1.06), (0, 0, 1.24)),
    ("Chest", "Spine", (0, 0, 1.24), (0, 0, 1.45)),
    ("Neck", "Chest", (0, 0, 1.46), (0, 0, 1.56)),
    ("Head", "Neck", (0, 0, 1.56), (0, 0, 1.78)),
]
for side, sx in (("L", 1), ("R", -1)):
    BONES += [
        ("UpperArm" + side, "Chest", (0.2 * sx, 0, 1.42), (0.2 * sx, 0, 1.14)),
        ("Forearm" + side, "UpperArm" + side, (0.2 * sx, 0, 1.14), (0.2 * sx, 0, 0.89)),
        ("Hand" + side, "Forearm" + side, (0.2 * sx, 0, 0.89), (0.2 * sx, 0, 0.79)),
        ("Thigh" + side, "Hips", (0.1 * sx, 0, 0.93), (0.1 * sx, 0, 0.51)),
        ("Shin" + side, "Thigh" + side, (0.1 * sx, 0, 0.51), (0.1 * sx, 0.02, 0.09)),
        ("Foot" + side, "Shin" + side, (0.1 * sx, 0.02, 0.09), (0.1 * sx, -0.12, 0.02)),
    ]
# The weapon hangs from the chest, not a hand: the hands reach for it, the upper body carries it
# (aiming while the legs walk), and it can leave the hands when the soldier falls.
BONES.append(("Weapon", "Chest", (-0.2, -0.04, 0.86), (-0.2, -0.24, 0.86)))
BONE = {b[0]: b for b in BONES}
UPPER_ARM = 0.28
FOREARM = 0.25
THIGH = 0.42
SHIN = math.dist(BONE["ShinL"][2], BONE["ShinL"][3])
ANKLE = 0.09


# ---------------------------------------------------------------------------
# Mesh building: parts made into one vertex list, with weights per vertex and a cell per face.

class Figure:
    def __init__(self):
        self.verts, self.faces, self.cells, self.weights = [], [], [], []

    def add_bm(self, bm, cell, weigh, matrix=Matrix()):
        bm.verts.ensure_lookup_table()
        base = len(self.verts)
        for v in bm.verts:
            p = matrix @ v.co
            self.verts.append(Vector(p))
            self.weights.append(weigh(p))
        for f in bm.faces:
            self.faces.append([base + v.index for v in f.verts])
            self.cells.append(cell)
        bm.free()

    # Shapes ---------------------------------------------------------------
    def box(self, centre, size, cell, weigh, rot=None, bevel=0.012):
        bm = bmesh.new()
        bmesh.ops.create_cube(bm, size=1.0)
        for v in bm.verts:
            v.co = Vector((v.co.x * size[0], v.co.y * size[1], v.co.z * size[2]))
        # Small parts stay plain boxes: a chamfer there costs triangles nobody sees.
        if bevel > 0 and min(size) >= 0.06:
            bmesh.ops.bevel(bm, geom=list(bm.edges), offset=bevel, segments=1, affect='EDGES')
        m = Matrix.Translation(Vector(centre)) @ (rot.to_matrix().to_4x4() if rot else Matrix())
        self.add_bm(bm, cell, weigh, m)

    def ball(self, centre, radii, cell, weigh, seg=10, rings=7, cut=None):
        bm = bmesh.new()
        bmesh.ops.create_uvsphere(bm, u_segments=seg, v_segments=rings, radius=1.0)
        for v in bm.verts:
            v.co = Vector((v.co.x * radii[0], v.co.y * radii[1], v.co.z * radii[2]))
        if cut is not None:  # keep the part above z = cut (a helmet's shell)
            bmesh.ops.delete(bm, geom=[v for v in bm.verts if v.co.z < cut - 1e-4], context='VERTS')
        self.add_bm(bm, cell, weigh, Matrix.Translation(Vector(centre)))

    def lathe(self, profile, cell, weigh, seg=8, centre=(0, 0), cap=True):
        """Rings around z: profile is (z, rx, ry front/back, y offset)."""
        bm = bmesh.new()
        rings = []
        for z, rx, ry, yo in profile:
            ring = [bm.verts.new((centre[0] + rx * math.cos(2 * math.pi * k / seg),
                                  centre[1] + yo + ry * math.sin(2 * math.pi * k / seg), z)) for k in range(seg)]
            rings.append(ring)
        for a, b in zip(rings, rings[1:]):
            for k in range(seg):
                bm.faces.new((a[k], a[(k + 1) % seg], b[(k + 1) % seg], b[k]))
        if cap:
            bm.faces.new(list(reversed(rings[0])))
            bm.faces.new(rings[-1])
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        self.add_bm(bm, cell, weigh)

    def tube(self, p0, p1, r0, r1, cell, weigh, seg=7, rings=3, squash=1.0):
        p0, p1 = Vector(p0), Vector(p1)
        axis = (p1 - p0)
        length = axis.length
        q = Vector((0, 0, 1)).rotation_difference(axis.normalized())
        bm = bmesh.new()
        ring_verts = []
        for i in range(rings):
            t = i / (rings - 1)
            r = r0 + (r1 - r0) * t
            ring_verts.append([bm.verts.new((r * math.cos(2 * math.pi * k / seg),
                                             r * squash * math.sin(2 * math.pi * k / seg), length * t))
                               for k in range(seg)])
        for a, b in zip(ring_verts, ring_verts[1:]):
            for k in range(seg):
                bm.faces.new((a[k], a[(k + 1) % seg], b[(k + 1) % seg], b[k]))
        bm.faces.new(list(reversed(ring_verts[0])))
        bm.faces.new(ring_verts[-1])
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        self.add_bm(bm, cell, weigh, Matrix.Translation(p0) @ q.to_matrix().to_4x4())


def rigid(bone):
    return lambda p: {bone: 1.0}


def along(bone, parent, p0, p1, blend=0.3):
    """The part follows `bone`; near its start it shares with `parent`, so joints bend smoothly."""
    p0, p1 = Vector(p0), Vector(p1)
    axis = p1 - p0

    def weigh(p):
        t = (Vector(p) - p0).dot(axis) / axis.length_squared
        if t >= blend:
            return {bone: 1.0}
        w = 0.5 + 0.5 * max(t, -blend) / blend  # 0 at -blend, 0.5 at the joint, 1 at +blend
        w = min(max(w, 0.0), 1.0)
        return {bone: w, parent: 1 - w}
    return weigh


def torso(p):
    """Up the trunk, Hips to Spine to Chest by height."""
    z = p[2]
    keys = [("Hips", 0.98), ("Spine", 1.15), ("Chest", 1.34)]
    if z <= keys[0][1]:
        return {"Hips": 1.0}
    if z >= keys[-1][1]:
        return {"Chest": 1.0}
    for (a, za), (b, zb) in zip(keys, keys[1:]):
        if za <= z <= zb:
            t = (z - za) / (zb - za)
            return {a: 1 - t, b: t}


def body(fig, kind):
    """The man: head, trunk, arms, legs and boots."""
    heavy = kind == "heavy"
    face_cell = "mask" if kind == "hunter" else "skin"  # the hunter's balaclava
    # Head and neck.
    fig.ball((0, -0.005, 1.665), (0.095, 0.108, 0.122), face_cell, rigid("Head"), seg=10, rings=7)
    fig.box((0, -0.085, 1.655), (0.03, 0.04, 0.05), face_cell, rigid("Head"), bevel=0.008)  # nose
    fig.box((0, -0.06, 1.595), (0.09, 0.06, 0.05), face_cell, rigid("Head"), bevel=0.015)  # jaw
    for sx in (1, -1):
        fig.box((0.036 * sx, -0.088, 1.69), (0.026, 0.01, 0.012), "dark", rigid("Head"), bevel=0)  # eyes
        fig.box((0.09 * sx, 0, 1.66), (0.02, 0.04, 0.05), face_cell, rigid("Head"), bevel=0.006)  # ears
    if kind == "hunter":
        fig.box((0, -0.09, 1.69), (0.1, 0.012, 0.035), "skin", rigid("Head"), bevel=0)  # eye slit
        for sx in (1, -1):
            fig.box((0.036 * sx, -0.097, 1.69), (0.024, 0.008, 0.012), "dark", rigid("Head"), bevel=0)
    fig.tube((0, 0, 1.44), (0, 0, 1.6), 0.055, 0.05, face_cell, along("Neck", "Chest", (0, 0, 1.46), (0, 0, 1.56)), seg=8)
    fig.lathe([(1.44, 0.085, 0.075, 0.005), (1.51, 0.07, 0.066, 0.005)], "jacket", along("Neck", "Chest", (0, 0, 1.46), (0, 0, 1.56)), seg=10, cap=False)  # collar
    # Trunk: jacket over the chest and belly, trousers over the hips.
    w = 1.12 if heavy else 1.0
    fig.lathe([(1.0, 0.16 * w, 0.105 * w, 0), (1.1, 0.155 * w, 0.108 * w, 0), (1.22, 0.165 * w, 0.115 * w, 0),
               (1.34, 0.185 * w, 0.12 * w, 0), (1.42, 0.19 * w, 0.115 * w, 0), (1.48, 0.12, 0.085, 0.0)],
              "jacket", torso, seg=10)
    fig.lathe([(0.84, 0.15, 0.1, 0), (0.93, 0.165, 0.11, 0), (1.04, 0.162, 0.108, 0)], "trousers", torso, seg=10)
    fig.lathe([(0.975, 0.168, 0.113, 0), (1.015, 0.168, 0.113, 0)], "strap", torso, seg=10, cap=False)  # belt
    for sx in (1, -1):
        s = "L" if sx > 0 else "R"
        # Shoulder, arm and hand.
        sh = (0.19 * sx, 0, 1.415)
        fig.ball(sh, (0.075 * w, 0.07 * w, 0.07 * w), "jacket", lambda p: {"Chest": 0.5, "UpperArm" + s: 0.5}, seg=8, rings=6)
        fig.tube((0.2 * sx, 0, 1.44), (0.2 * sx, 0, 1.13), 0.058 * w, 0.048 * w, "jacket",
                 along("UpperArm" + s, "Chest", (0.2 * sx, 0, 1.42), (0.2 * sx, 0, 1.14), 0.2))
        fig.tube((0.2 * sx, 0, 1.16), (0.2 * sx, 0, 0.9), 0.048 * w, 0.04, "jacket_dark",
                 along("Forearm" + s, "UpperArm" + s, (0.2 * sx, 0, 1.14), (0.2 * sx, 0, 0.89), 0.25))
        fig.box((0.2 * sx, -0.005, 0.845), (0.045, 0.085, 0.1), "gloves", along("Hand" + s, "Forearm" + s, (0.2 * sx, 0, 0.89), (0.2 * sx, 0, 0.79), 0.2), bevel=0.015)
        fig.box((0.2 * sx - 0.005 * sx, -0.05, 0.86), (0.03, 0.03, 0.06), "gloves", rigid("Hand" + s), bevel=0.008)  # thumb
        # Leg and boot.
        hip = (0.1 * sx, 0, 0.95)
        fig.tube(hip, (0.1 * sx, 0, 0.5), 0.096 * w, 0.072, "trousers",
                 along("Thigh" + s, "Hips", (0.1 * sx, 0, 0.93), (0.1 * sx, 0, 0.51), 0.15), seg=7)
        fig.tube((0.1 * sx, 0, 0.53), (0.1 * sx, 0.02, 0.17), 0.07, 0.054, "trousers",
                 along("Shin" + s, "Thigh" + s, (0.1 * sx, 0, 0.51), (0.1 * sx, 0.02, 0.09), 0.2), seg=7)
        fig.tube((0.1 * sx, 0.02, 0.25), (0.1 * sx, 0.02, 0.05), 0.064, 0.062, "boots", rigid("Shin" + s), seg=7, rings=2)
        fig.box((0.1 * sx, -0.035, 0.04), (0.1, 0.25, 0.08), "boots",
                lambda p, s=s: {"Foot" + s: 1.0} if p[1] < 0.0 else {"Foot" + s: 0.5, "Shin" + s: 0.5}, bevel=0.02)


def gear(fig, kind):
    heavy = kind == "heavy"
    w = 1.12 if heavy else 1.0
    if kind in ("rifleman", "heavy"):
        # Plate carrier and pouches.
        t = 1.2 if heavy else 1.0
        fig.lathe([(1.1, 0.175 * w, 0.13 * t, 0), (1.26, 0.185 * w, 0.14 * t, 0), (1.42, 0.185 * w, 0.135 * t, 0),
                   (1.46, 0.13, 0.1, 0)], "armour" if heavy else "vest", torso, seg=10)
        for x in (-0.09, 0, 0.09):
            fig.box((x, -0.15 * t, 1.16), (0.075, 0.05, 0.1), "pouch", torso, bevel=0.01)
        fig.box((0.12, -0.13, 1.34), (0.06, 0.04, 0.07), "pouch", torso, bevel=0.01)  # radio
        for sx in (1, -1):
            fig.box((0.1 * sx, 0.0, 1.47), (0.05, 0.2, 0.02), "strap", rigid("Chest"), bevel=0.004)
            # Knee pads.
            fig.box((0.1 * sx, -0.065, 0.5), (0.09, 0.04, 0.1), "pouch", rigid("Shin" + ("L" if sx > 0 else "R")), bevel=0.015)
        fig.box((0, 0.14 * t, 1.25), (0.22, 0.04, 0.24), "pouch", torso, bevel=0.012)  # water pack
    if kind == "rifleman" or kind == "heavy":
        # Helmet with a rim; the heavy's closes with a visor.
        fig.ball((0, 0.005, 1.685), (0.132 * w, 0.145 * w, 0.125 * w), "helmet", rigid("Head"), seg=10, rings=8, cut=-0.045)
        fig.lathe([(1.635, 0.136 * w, 0.15 * w, 0.005), (1.655, 0.136 * w, 0.15 * w, 0.005)], "helmet", rigid("Head"), seg=10, cap=False)
        for sx in (1, -1):  # chin strap
            fig.box((0.085 * sx, -0.02, 1.6), (0.012, 0.016, 0.08), "strap", rigid("Head"), bevel=0)
    if heavy:
        fig.box((0, -0.1, 1.655), (0.17, 0.04, 0.08), "visor", rigid("Head"), bevel=0.015)
        fig.box((0, -0.09, 1.585), (0.13, 0.05, 0.06), "armour", rigid("Head"), bevel=0.015)  # chin guard
        for sx in (1, -1):
            s = "L" if sx > 0 else "R"
            fig.ball((0.22 * sx, 0, 1.44), (0.1, 0.1, 0.07), "armour", lambda p, s=s: {"Chest": 0.4, "UpperArm" + s: 0.6}, seg=8, rings=6, cut=-0.2)
            fig.box((0.1 * sx, -0.075, 0.73), (0.12, 0.05, 0.22), "armour", rigid("Thigh" + s), bevel=0.015)
            fig.box((0.2 * sx, -0.0, 1.02), (0.07, 0.075, 0.15), "armour", rigid("Forearm" + s), bevel=0.015)
        fig.box((0, -0.13, 0.9), (0.2, 0.04, 0.16), "armour", torso, bevel=0.015)  # groin plate
        fig.box((0, -0.19, 1.3), (0.3, 0.03, 0.28), "armour", torso, bevel=0.015)  # front plate
    if kind == "sniper":
        # Bush hat, a light chest rig and a ragged ghillie cape over the shoulders.
        fig.lathe([(1.73, 0.11, 0.12, 0), (1.79, 0.1, 0.11, 0), (1.81, 0.07, 0.08, 0)], "cap", rigid("Head"), seg=10)
        fig.lathe([(1.725, 0.19, 0.2, 0), (1.735, 0.19, 0.2, 0)], "cap", rigid("Head"), seg=14)
        fig.lathe([(1.2, 0.17, 0.125, 0), (1.3, 0.178, 0.128, 0)], "vest", torso, seg=10)
        for x in (-0.06, 0.06):
            fig.box((x, -0.135, 1.25), (0.06, 0.04, 0.09), "pouch", torso, bevel=0.01)
        import random
        rnd = random.Random(7)
        for i in range(16):
            a = math.pi * (0.1 + 0.8 * i / 15)
            x, y = 0.2 * math.cos(a) * 1.05, 0.13 * math.sin(a) + 0.02
            length = 0.25 + 0.2 * rnd.random()
            fig.box((x, y, 1.44 - length / 2), (0.05, 0.03, length), "ghillie", torso,
                    rot=Quaternion((0, 0, 1), a + math.pi / 2) @ Quaternion((1, 0, 0), -0.15), bevel=0)
        fig.ball((0, 0.06, 1.46), (0.2, 0.15, 0.07), "ghillie", rigid("Chest"), seg=10, rings=5)
    if kind == "hunter":
        # Watch cap, a chest rig with a knife, no helmet: he travels light.
        fig.ball((0, 0.005, 1.7), (0.096, 0.108, 0.095), "cap", rigid("Head"), seg=10, rings=8, cut=0.0)
        fig.lathe([(1.685, 0.1, 0.112, 0), (1.72, 0.1, 0.112, 0)], "cap", rigid("Head"), seg=10, cap=False)
        fig.lathe([(1.16, 0.168, 0.122, 0), (1.33, 0.183, 0.127, 0)], "vest", torso, seg=10)
        for x in (-0.08, 0.0):
            fig.box((x, -0.135, 1.22), (0.07, 0.04, 0.1), "pouch", torso, bevel=0.01)
        fig.box((0.1, -0.135, 1.26), (0.035, 0.02, 0.18), "strap", torso, rot=Quaternion((0, 1, 0), 0.4), bevel=0)
        fig.box((0.1, -0.146, 1.33), (0.02, 0.02, 0.06), "metal", torso, rot=Quaternion((0, 1, 0), 0.4), bevel=0)
    # Every side wears its band on the left arm: the easiest mark to read across a yard.
    fig.tube((0.2, 0, 1.3), (0.2, 0, 1.23), 0.061 * w, 0.059 * w, "band", rigid("UpperArmL"), seg=8, rings=2)


# Weapons are built in the weapon bone's frame at rest: grip at the origin, muzzle toward -Y.
GRIP = Vector(BONE["Weapon"][2])


def weapon(fig, kind):
    g = lambda x, y, z: (GRIP.x + x, GRIP.y + y, GRIP.z + z)
    wb = rigid("Weapon")
    if kind == "rifleman":
        fig.box(g(0, -0.12, 0.07), (0.05, 0.34, 0.07), "metal", wb)           # receiver
        fig.box(g(0, -0.36, 0.075), (0.045, 0.18, 0.05), "furniture", wb)    # handguard
        fig.tube(g(0, -0.44, 0.08), g(0, -0.62, 0.08), 0.011, 0.011, "metal", wb, seg=6, rings=2)  # barrel
        fig.box(g(0, -0.62, 0.08), (0.026, 0.04, 0.026), "metal", wb)        # flash hider
        fig.box(g(0, -0.15, 0.0), (0.04, 0.06, 0.16), "metal", wb, rot=Quaternion((1, 0, 0), 0.35))  # magazine
        fig.box(g(0, 0.03, -0.03), (0.035, 0.04, 0.1), "furniture", wb, rot=Quaternion((1, 0, 0), -0.3))  # grip
        fig.box(g(0, 0.17, 0.05), (0.04, 0.22, 0.08), "furniture", wb)       # stock
        fig.box(g(0, -0.1, 0.125), (0.03, 0.1, 0.035), "dark", wb)           # sight
    elif kind == "sniper":
        fig.box(g(0, -0.1, 0.06), (0.05, 0.3, 0.07), "furniture", wb)
        fig.box(g(0, -0.38, 0.065), (0.045, 0.3, 0.05), "furniture", wb)
        fig.tube(g(0, -0.5, 0.075), g(0, -0.95, 0.075), 0.012, 0.01, "metal", wb, seg=6, rings=2)
        fig.tube(g(0, 0.02, 0.135), g(0, -0.32, 0.135), 0.024, 0.024, "metal", wb, seg=8, rings=2)  # scope
        fig.tube(g(0, -0.32, 0.135), g(0, -0.325, 0.135), 0.02, 0.02, "lens", wb, seg=8, rings=2)
        fig.box(g(0, -0.06, 0.0), (0.04, 0.05, 0.09), "metal", wb)           # magazine
        fig.box(g(0, 0.03, -0.03), (0.035, 0.04, 0.1), "furniture", wb, rot=Quaternion((1, 0, 0), -0.3))
        fig.box(g(0, 0.2, 0.04), (0.045, 0.26, 0.1), "furniture", wb)        # stock
        fig.box(g(0, 0.26, 0.1), (0.035, 0.12, 0.03), "furniture", wb)       # cheek rest
        for sx in (1, -1):  # folded bipod
            fig.box(g(0.015 * sx, -0.55, 0.03), (0.01, 0.18, 0.012), "metal", wb, bevel=0)
    elif kind == "heavy":
        fig.box(g(0, -0.12, 0.07), (0.07, 0.4, 0.1), "metal", wb)
        fig.tube(g(0, -0.32, 0.08), g(0, -0.85, 0.08), 0.018, 0.016, "metal", wb, seg=8, rings=2)
        fig.tube(g(0, -0.36, 0.08), g(0, -0.6, 0.08), 0.032, 0.032, "furniture", wb, seg=8, rings=2)  # barrel jacket
        fig.box(g(0.0, -0.12, -0.04), (0.12, 0.13, 0.13), "furniture", wb)    # ammunition box
        fig.box(g(0, -0.1, 0.14), (0.02, 0.1, 0.04), "metal", wb)            # carry handle
        fig.box(g(0, 0.03, -0.03), (0.04, 0.045, 0.1), "furniture", wb, rot=Quaternion((1, 0, 0), -0.3))
        fig.box(g(0, 0.2, 0.05), (0.05, 0.24, 0.1), "furniture", wb)
        for sx in (1, -1):
            fig.box(g(0.02 * sx, -0.72, 0.02), (0.012, 0.2, 0.012), "metal", wb, bevel=0)
    else:  # hunter: a short carbine with a suppressor
        fig.box(g(0, -0.08, 0.06), (0.045, 0.24, 0.065), "metal", wb)
        fig.box(g(0, -0.26, 0.065), (0.04, 0.12, 0.045), "furniture", wb)
        fig.tube(g(0, -0.32, 0.07), g(0, -0.52, 0.07), 0.02, 0.02, "dark", wb, seg=8, rings=2)  # suppressor
        fig.box(g(0, -0.1, -0.01), (0.035, 0.05, 0.13), "metal", wb, rot=Quaternion((1, 0, 0), 0.15))
        fig.box(g(0, 0.03, -0.03), (0.035, 0.04, 0.1), "furniture", wb, rot=Quaternion((1, 0, 0), -0.3))
        fig.box(g(0, 0.14, 0.05), (0.035, 0.16, 0.06), "strap", wb)          # folding stock
        fig.box(g(0, -0.06, 0.11), (0.028, 0.06, 0.035), "dark", wb)


# Where the hands go on each kind's weapon (weapon frame at rest, from the grip).
SUPPORT = {"rifleman": (0.0, -0.34, 0.04), "sniper": (0.0, -0.36, 0.03),
           "heavy": (0.0, -0.42, 0.06), "hunter": (0.0, -0.25, 0.035)}


# ---------------------------------------------------------------------------
# Scene objects.

def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = FPS


def make_armature():
    arm = bpy.data.armatures.new("SoldierRig")
    ob = bpy.data.objects.new("Soldier", arm)
    bpy.context.scene.collection.objects.link(ob)
    bpy.context.view_layer.objects.active = ob
    bpy.ops.object.mode_set(mode='EDIT')
    for name, parent, head, tail in BONES:
        b = arm.edit_bones.new(name)
        b.head, b.tail = head, tail
        b.roll = 0
        if parent:
            b.parent = arm.edit_bones[parent]
    bpy.ops.object.mode_set(mode='OBJECT')
    return ob


def make_mesh(rig, kind, side):
    fig = Figure()
    body(fig, kind)
    gear(fig, kind)
    weapon(fig, kind)
    me = bpy.data.meshes.new("Body")
    me.from_pydata([tuple(v) for v in fig.verts], [], fig.faces)
    me.update()
    uv = me.uv_layers.new(name="UVMap")
    for poly, cell in zip(me.polygons, fig.cells):
        u, v = cell_uv(cell)
        for li in poly.loop_indices:
            uv.data[li].uv = (u, v)
    for poly in me.polygons:
        poly.use_smooth = True
    ob = bpy.data.objects.new("Body", me)
    bpy.context.scene.collection.objects.link(ob)
    ob.parent = rig
    groups = {name: ob.vertex_groups.new(name=name) for name, *_ in BONES}
    for i, wts in enumerate(fig.weights):
        for bone, wt in wts.items():
            if wt > 1e-4:
                groups[bone].add([i], wt, 'REPLACE')
    mod = ob.modifiers.new("Armature", 'ARMATURE')
    mod.object = rig
    # The palette: one picture per side; the file carries this side's.
    size, rows = palette_rows(side)
    img = bpy.data.images.new("palette_" + side, size, size)
    px = []
    for row in reversed(rows):
        for x in range(size):
            px.extend([row[x * 3] / 255, row[x * 3 + 1] / 255, row[x * 3 + 2] / 255, 1.0])
    img.pixels = px
    img.file_format = 'PNG'
    mat = bpy.data.materials.new("Uniform")
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Roughness"].default_value = 0.9
    tex = mat.node_tree.nodes.new("ShaderNodeTexImage")
    tex.image = img
    tex.interpolation = 'Closest'
    mat.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    me.materials.append(mat)
    return ob, len(fig.faces)


# ---------------------------------------------------------------------------
# Posing: each bone's rotation is given about the rest pose's own axes (X: the figure's
# left, -Y: forward, Z: up), applied at the bone's head and carried down the chain.
# Arms and legs can instead reach for targets (two-bone IK), and the weapon is held
# by the chest, or put anywhere.

def rx(deg):
    return Quaternion((1, 0, 0), math.radians(deg))


def ry(deg):
    return Quaternion((0, 1, 0), math.radians(deg))


def rz(deg):
    return Quaternion((0, 0, 1), math.radians(deg))


class Pose:
    def __init__(self):
        self.rot = {}
        self.hips = Vector((0, 0, 0))   # hips moved from rest (armature axes)
        self.feet = {}                  # side -> (target point, foot pitch degrees)
        self.hands = {}                 # side -> target point or "grip"/"support"
        self.hold = None                # ("chest", Matrix) or ("world", Matrix): the weapon's rest-space place
        self.elbow = {"L": Vector((0.6, 0.3, -1)), "R": Vector((-0.6, 0.3, -1))}
        self.world_poles = False

    def copy(self):
        p = Pose()
        p.rot = dict(self.rot)
        p.hips = self.hips.copy()
        p.feet = dict(self.feet)
        p.hands = dict(self.hands)
        p.hold = self.hold
        p.elbow = dict(self.elbow)
        p.world_poles = self.world_poles
        return p


class Solver:
    def __init__(self, rig):
        self.rig = rig
        self.rest = {b.name: b.matrix_local.copy() for b in rig.data.bones}
        self.order = [b[0] for b in BONES]

    def child_rest(self, name, parent_posed):
        parent = BONE[name][1]
        if parent is None:
            return self.rest[name].copy()
        return parent_posed @ self.rest[parent].inverted() @ self.rest[name]

    def solve(self, pose, support):
        M = {}

        def fk(name):
            base = self.child_rest(name, M[BONE[name][1]] if BONE[name][1] else None)
            q = pose.rot.get(name)
            # A rotation about rest axes at the head, carried by how the parent has turned.
            r = base.to_quaternion()
            if q is not None:
                pr = self.parent_world_rot(name, M)
                r = (pr @ q @ pr.inverted()) @ r
            M[name] = Matrix.Translation(base.translation) @ r.to_matrix().to_4x4()
            return M[name]

        M["Root"] = self.rest["Root"].copy()
        # Hips: moved and turned.
        base = self.rest["Hips"].copy()
        r = pose.rot.get("Hips", Quaternion())
        M["Hips"] = Matrix.Translation(base.translation + pose.hips) @ (r @ base.to_quaternion()).to_matrix().to_4x4()
        for name in ("Spine", "Chest", "Neck", "Head"):
            fk(name)
        # The weapon.
        wrot = self.rest["Weapon"].to_quaternion().to_matrix().to_4x4()
        if pose.hold and pose.hold[0] == "chest":
            M["Weapon"] = M["Chest"] @ self.rest["Chest"].inverted() @ pose.hold[1] @ wrot
        elif pose.hold:
            M["Weapon"] = pose.hold[1] @ wrot
        else:
            M["Weapon"] = self.rest["Weapon"].copy()
        wrest = self.rest["Weapon"]
        to_weapon = M["Weapon"] @ wrest.inverted()
        for s in ("L", "R"):
            target = pose.hands.get(s)
            if target == "grip":
                target = to_weapon @ GRIP
            elif target == "support":
                target = to_weapon @ (GRIP + Vector(support))
            elif target is not None and target[0] == "chest":
                target = M["Chest"] @ self.rest["Chest"].inverted() @ Vector(target[1])
            elif target is not None and target[0] == "world":
                target = Vector(target[1])
            if target is None:
                fk("UpperArm" + s)
                fk("Forearm" + s)
                fk("Hand" + s)
            else:
                pole = pose.elbow[s] if pose.world_poles else \
                    (M["Chest"].to_quaternion() @ self.rest["Chest"].to_quaternion().inverted()) @ pose.elbow[s]
                self.ik("UpperArm" + s, "Forearm" + s, UPPER_ARM, FOREARM, Vector(target), pole, M)
                # The hand turns with the weapon when it holds it.
                h = self.child_rest("Hand" + s, M["Forearm" + s])
                M["Hand" + s] = h
        for s in ("L", "R"):
            foot = pose.feet.get(s)
            if foot is None:
                fk("Thigh" + s)
                fk("Shin" + s)
                fk("Foot" + s)
            else:
                target, pitch = foot
                pole = (M["Hips"].to_quaternion() @ self.rest["Hips"].to_quaternion().inverted()) @ Vector((0, -1, 0.1))
                self.ik("Thigh" + s, "Shin" + s, THIGH, SHIN, Vector(target), pole, M)
                # The foot keeps level with the ground (plus any pitch asked for).
                f = self.child_rest("Foot" + s, M["Shin" + s])
                frot = rx(pitch) @ self.rest["Foot" + s].to_quaternion()
                M["Foot" + s] = Matrix.Translation(f.translation) @ frot.to_matrix().to_4x4()
        return M

    def parent_world_rot(self, name, M):
        """How the parent has turned from its rest: rest-axis rotations ride on it."""
        parent = BONE[name][1]
        if parent is None:
            return Quaternion()
        return M[parent].to_quaternion() @ self.rest[parent].to_quaternion().inverted()

    def ik(self, upper, lower, l1, l2, target, pole, M):
        base = self.child_rest(upper, M[BONE[upper][1]])
        start = base.translation
        d = target - start
        dist = min(max(d.length, 0.05), (l1 + l2) * 0.999)
        dirn = d.normalized()
        # Elbow/knee on the pole's side of the line.
        side = (pole - pole.project(dirn)).normalized()
        a = (l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist)
        a = math.acos(min(max(a, -1), 1))
        elbow = start + (dirn * math.cos(a) + side * math.sin(a)) * l1
        self.aim_bone(upper, base, elbow, M)
        lbase = self.child_rest(lower, M[upper])
        self.aim_bone(lower, lbase, start + dirn * dist, M)

    def aim_bone(self, name, base, point, M):
        cur = (base.to_quaternion() @ Vector((0, 1, 0))).normalized()
        want = (Vector(point) - base.translation).normalized()
        q = cur.rotation_difference(want) @ base.to_quaternion()
        M[name] = Matrix.Translation(base.translation) @ q.to_matrix().to_4x4()


def key_pose(rig, solver, pose, frame, support, prev):
    M = solver.solve(pose, support)
    for name, *_ in BONES:
        pb = rig.pose.bones[name]
        parent = BONE[name][1]
        base = solver.rest[name] if parent is None else M[parent] @ solver.rest[parent].inverted() @ solver.rest[name]
        basis = base.inverted() @ M[name]
        loc, rot, _ = basis.decompose()
        if name in prev and prev[name].dot(rot) < 0:
            rot = -rot  # the short way round from the last key
        prev[name] = rot
        pb.rotation_mode = 'QUATERNION'
        pb.location = loc
        pb.rotation_quaternion = rot
        pb.scale = (1, 1, 1)
        pb.keyframe_insert("location", frame=frame)
        pb.keyframe_insert("rotation_quaternion", frame=frame)
        pb.keyframe_insert("scale", frame=frame)
    return M


# Weapon holds, in rest space with the chest unturned: grip point, muzzle direction.
def hold_matrix(grip, pitch=0.0, yaw=0.0, roll=0.0, frame="chest"):
    r = rz(yaw) @ rx(-pitch) @ ry(roll)
    return (frame, Matrix.Translation(Vector(grip)) @ r.to_matrix().to_4x4())


AIM = hold_matrix((-0.11, -0.3, 1.47))
LOW = hold_matrix((-0.15, -0.22, 1.1), pitch=-28, yaw=18)
PORT = hold_matrix((-0.1, -0.2, 1.2), pitch=30, yaw=45, roll=-20)


def standing(gun=LOW):
    p = Pose()
    p.hold = gun
    p.hands = {"R": "grip", "L": "support"}
    for s, x in (("L", 0.11), ("R", -0.11)):
        p.feet[s] = ((x, 0.0, ANKLE), 0)
    return p


def aiming():
    p = standing(AIM)
    p.rot["Spine"] = rz(8)
    p.rot["Chest"] = rz(10)
    p.rot["Head"] = rx(8) @ rz(-12)
    p.rot["Neck"] = rz(-4)
    p.feet["L"] = ((0.13, -0.12, ANKLE), 0)
    p.feet["R"] = ((-0.1, 0.12, ANKLE), 0)
    p.hips = Vector((0, 0, -0.03))
    return p


def gait(base, t, speed, period, stance, lift, bob, lean, back=0.0, low=0.0):
    """Feet planted on the ground while in stance: they travel back at the walking speed."""
    p = base.copy()
    # A planted foot goes back at exactly the walking speed: no sliding on the ground.
    stride = speed * period * stance
    for s, x, phase in (("L", 0.1, 0.0), ("R", -0.1, 0.5)):
        u = (t / period + phase) % 1.0
        if u < stance:
            k = u / stance
            y = -stride / 2 + stride * k
            z = ANKLE
            pitch = 0
        else:
            k = (u - stance) / (1 - stance)
            y = stride / 2 - stride * (0.5 - 0.5 * math.cos(math.pi * k))
            z = ANKLE + lift * math.sin(math.pi * k)
            pitch = -20 * math.sin(math.pi * k)
        p.feet[s] = ((x, y + base.hips.y + back, z), pitch)
    # Lowest when both feet are down, highest mid-stride.
    p.hips = base.hips + Vector((0, 0, -low - bob * 0.5 + bob * 0.5 * math.cos(4 * math.pi * t / period)))
    p.rot["Hips"] = rz(6 * math.sin(2 * math.pi * t / period)) @ base.rot.get("Hips", Quaternion())
    p.rot["Spine"] = rx(lean) @ rz(-5 * math.sin(2 * math.pi * t / period)) @ base.rot.get("Spine", Quaternion())
    return p


CROUCH_LOW = hold_matrix((-0.15, -0.24, 1.1), pitch=-12, yaw=22)


def crouched(gun=CROUCH_LOW):
    p = standing(gun)
    p.hips = Vector((0, 0.08, -0.4))
    p.rot["Spine"] = rx(18)
    p.rot["Chest"] = rx(6)
    p.rot["Head"] = rx(-16)
    p.feet["L"] = ((0.13, -0.2, ANKLE), 0)
    p.feet["R"] = ((-0.12, 0.22, ANKLE + 0.03), 25)
    p.elbow = {"L": Vector((0.8, 0.2, -1)), "R": Vector((-0.8, 0.2, -1))}
    return p


PRONE_HOLD = hold_matrix((-0.1, -0.42, 0.2), pitch=4, frame="world")


def prone(t=0.0, crawl=0.0):
    p = Pose()
    p.hold = PRONE_HOLD
    p.hips = Vector((0, 0.55, -0.8))
    p.rot["Hips"] = rx(88)
    p.rot["Spine"] = rx(-6)
    p.rot["Chest"] = rx(-10)
    p.rot["Neck"] = rx(-35)
    p.rot["Head"] = rx(-30)
    p.hands = {"R": "grip", "L": "support"}
    p.elbow = {"L": Vector((0.6, 0.0, -1)), "R": Vector((-0.6, 0.0, -1))}
    for s, sx, ph in (("L", 1, 0.0), ("R", -1, 0.5)):
        w = math.sin(2 * math.pi * (t + ph)) * crawl
        p.rot["Thigh" + s] = rz(-12 * sx) @ rx(-10 - 35 * max(w, 0))
        p.rot["Shin" + s] = rx(10 + 60 * max(w, 0))
        p.rot["Foot" + s] = rx(50)
    return p


def lying(face_down, x=0.0, y=0.0):
    """On the ground, hands and feet put on the floor."""
    p = Pose()
    p.world_poles = True
    rest_hips = BONE["Hips"][2][2]
    if face_down:  # head toward -Y
        p.hips = Vector((x, y, 0.13 - rest_hips))
        p.rot["Hips"] = rz(6) @ rx(90)
        p.rot["Spine"] = rx(-12)
        p.rot["Chest"] = rx(-4)
        p.rot["Neck"] = rz(30) @ rx(18)
        p.rot["Head"] = rz(35)
        p.hands = {"L": ("world", (0.38, y - 0.6, 0.05)), "R": ("world", (-0.32, y + 0.02, 0.05))}
        p.elbow = {"L": Vector((1, 0.2, 0.6)), "R": Vector((-1, 0, 0.6))}
        p.feet = {"L": ((0.14 + x, y + 0.8, 0.1), 80), "R": ((-0.2 + x, y + 0.74, 0.12), 70)}
    else:  # head toward +Y, face up
        p.hips = Vector((x, y, 0.17 - rest_hips))
        p.rot["Hips"] = rz(-6) @ rx(-90)
        p.rot["Chest"] = rx(4)
        p.rot["Neck"] = rz(-25) @ rx(-10)
        p.rot["Head"] = rz(-30)
        p.hands = {"L": ("world", (0.45, y + 0.25, 0.05)), "R": ("world", (-0.5, y + 0.55, 0.05))}
        p.elbow = {"L": Vector((1, 0, 0.3)), "R": Vector((-1, 0, 0.3))}
        p.feet = {"L": ((0.2 + x, y - 0.78, 0.1), -75), "R": ((-0.12 + x, y - 0.8, 0.1), -85)}
    return p


def on_ground(x, y, yaw, roll=90):
    """The weapon lying flat beside the body (on its side)."""
    return hold_matrix((x, y, 0.05), yaw=yaw, roll=roll, frame="world")


def build_clips(kind):
    """name -> (loop, [(seconds, Pose)], sampled every frame from a function, or key poses)."""
    clips = {}
    sup = SUPPORT[kind]

    def sample(period, fn, step=1):
        n = int(round(period * FPS))
        return [(i / FPS, fn(i / FPS)) for i in range(0, n + 1, step)]

    # Idle: breathing, weapon low, weight shifting a little.
    def idle(t):
        p = standing(LOW)
        b = math.sin(2 * math.pi * t / 3.0)
        p.rot["Chest"] = rx(-1.5 * b)
        p.rot["Head"] = rz(6 * math.sin(2 * math.pi * t / 3.0 + 1))
        p.hips = Vector((0.01 * b, 0, -0.005 + 0.004 * b))
        return p
    clips["idle"] = (True, sample(3.0, idle, 2))
    clips["walk"] = (True, sample(1.0, lambda t: gait(standing(LOW), t, 1.4, 1.0, 0.6, 0.1, 0.035, 4)))
    clips["run"] = (True, sample(0.6, lambda t: gait(standing(PORT), t, 4.5, 0.6, 0.3, 0.2, 0.05, 14, back=0.05, low=0.08)))
    clips["aim"] = (True, sample(2.0, lambda t: breathe(aiming(), t), 2))
    clips["walk_aim"] = (True, sample(1.0, lambda t: gait(aiming(), t, 1.4, 1.0, 0.6, 0.09, 0.03, 2)))

    def shoot(t):
        p = aiming()
        k = max(0.0, 1 - abs(t - 0.05) / 0.1) if t > 0.0 else 0.0
        g = AIM[1] @ Matrix.Translation(Vector((0, 0.04 * k, 0.01 * k)))
        p.hold = ("chest", g @ rx(-6 * k).to_matrix().to_4x4())
        p.rot["Chest"] = rz(10) @ rx(-3 * k)
        return p
    clips["shoot"] = (False, sample(0.4, shoot))

    clips["crouch"] = (True, sample(2.0, lambda t: breathe(crouched(), t), 2))

    def crouch_aim(t):
        p = crouched(AIM)
        p.rot["Spine"] = rx(8) @ rz(8)
        p.rot["Chest"] = rz(10)
        p.rot["Head"] = rx(4) @ rz(-10)
        return breathe(p, t)
    clips["crouch_aim"] = (True, sample(2.0, crouch_aim, 2))

    def crouch_walk(t):
        base = crouched()
        p = gait(base, t, 1.0, 1.2, 0.65, 0.08, 0.02, 18)
        for s in ("L", "R"):
            (x, y, z), pitch = p.feet[s]
            p.feet[s] = ((x * 1.25, y, z), pitch)
        return p
    clips["crouch_walk"] = (True, sample(1.2, crouch_walk))
    clips["prone"] = (True, sample(2.0, lambda t: prone(t / 2.0, 0.0), 3))

    def crawl(t):
        p = prone(t / 1.6, 1.0)
        p.hips = p.hips + Vector((0.03 * math.sin(2 * math.pi * t / 1.6), 0, 0))
        return p
    clips["crawl"] = (True, sample(1.6, crawl, 2))

    # Reload: the weapon canted, the left hand to the magazine, to a pouch and back.
    def reload(t):
        p = standing(hold_matrix((-0.12, -0.24, 1.2), pitch=10, yaw=15, roll=-30))
        mag = ("chest", (-0.1, -0.32, 1.1))
        pouch = ("chest", (0.05, -0.2, 1.16))
        keys = [(0.0, "support"), (0.35, mag), (0.8, pouch), (1.3, mag), (1.7, mag), (2.0, "support"), (2.4, "support")]
        p.hands["L"] = blend_target(keys, t, p, sup)
        p.rot["Head"] = rx(18)
        return p
    clips["reload"] = (False, sample(2.4, reload, 2))

    # Throw: weapon in the right hand, the left arm winds up over the shoulder and lets go.
    def throw(t):
        p = standing(hold_matrix((-0.2, -0.12, 1.0), pitch=-50, yaw=5))
        p.hands = {"R": "grip"}
        keys = [(0.0, (0, 0, 0, 0)), (0.35, (150, 0, -25, 20)), (0.55, (-150, -70, 10, -10)),
                (0.8, (-60, -20, 25, -25)), (1.0, (0, 0, 0, 0))]
        a, fa, twist, lean = lerp_keys(keys, t)
        p.rot["UpperArmL"] = rz(twist) @ rx(a)
        p.rot["ForearmL"] = rx(fa)
        p.rot["Spine"] = rz(lean) @ rx(-0.2 * lean)
        p.feet["L"] = ((0.12, -0.18, ANKLE), 0)
        return p
    clips["throw"] = (False, sample(1.0, throw))

    # Hit reactions: knocked back (a blow from the front) or forward, then recovering.
    def hit(direction):
        def f(t):
            p = standing(LOW)
            k = math.sin(math.pi * min(t / 0.45, 1.0)) * (1 - 0.3 * t)
            p.rot["Spine"] = rx(-14 * k * direction)
            p.rot["Chest"] = rx(-10 * k * direction) @ rz(6 * k)
            p.rot["Head"] = rx(-18 * k * direction)
            p.hips = Vector((0, 0.05 * k * direction, -0.03 * k))
            return p
        return f
    clips["hit_front"] = (False, sample(0.5, hit(1)))
    clips["hit_back"] = (False, sample(0.5, hit(-1)))

    # Deaths: key poses; the weapon leaves the hands and lands beside the body.
    start = standing(LOW)
    fwd1 = start.copy()
    fwd1.rot = {"Spine": rx(25), "Chest": rx(10), "Head": rx(20)}
    fwd1.hips = Vector((0, 0, -0.12))
    fwd1.feet = {"L": ((0.1, 0.0, ANKLE), 0), "R": ((-0.1, 0.1, ANKLE), 0)}
    fwd2 = lying(True, 0, -0.35)
    fwd2.hips = Vector((0, -0.3, -0.5))
    fwd2.rot["Hips"] = rx(55)
    fwd2.hands = {}
    fwd2.feet = {"L": ((0.12, 0.35, ANKLE), 40), "R": ((-0.12, 0.4, ANKLE + 0.05), 50)}
    fwd2.hold = hold_matrix((-0.3, -0.55, 0.5), pitch=-50, yaw=20, roll=40, frame="world")
    fwd3 = lying(True, 0, -0.55)
    fwd3.hold = on_ground(-0.5, -0.75, 30)
    fwd4 = lying(True, 0, -0.55)
    fwd4.hold = fwd3.hold
    clips["death_forward"] = (False, [(0.0, start), (0.25, fwd1), (0.6, fwd2), (0.85, fwd3), (1.2, fwd4)])

    back1 = start.copy()
    back1.rot = {"Spine": rx(-20), "Chest": rx(-12), "Head": rx(-30)}
    back1.hips = Vector((0, 0.08, -0.06))
    back1.hold = hold_matrix((-0.15, -0.2, 1.25), pitch=30, yaw=20)
    back2 = lying(False, 0, 0.3)
    back2.hips = Vector((0, 0.3, -0.5))
    back2.rot["Hips"] = rx(-55)
    back2.hands = {}
    back2.world_poles = False
    back2.feet = {"L": ((0.12, -0.3, ANKLE + 0.05), -30), "R": ((-0.12, -0.2, ANKLE), -20)}
    back2.hold = hold_matrix((-0.35, -0.1, 0.7), pitch=60, yaw=-20, roll=-40, frame="world")
    back3 = lying(False, 0, 0.5)
    back3.hold = on_ground(-0.6, 0.1, -35, roll=-90)
    back4 = lying(False, 0, 0.5)
    back4.hold = back3.hold
    clips["death_backward"] = (False, [(0.0, start), (0.2, back1), (0.55, back2), (0.85, back3), (1.2, back4)])

    # Crumple: the knees go, he sinks to them, and folds over onto his side.
    kneel = start.copy()
    kneel.hips = Vector((0, 0.1, -0.42))
    kneel.rot = {"Spine": rx(20), "Chest": rx(15), "Head": rx(35)}
    kneel.feet = {"L": ((0.12, 0.4, ANKLE + 0.02), 60), "R": ((-0.12, 0.42, ANKLE + 0.02), 60)}
    kneel.hold = hold_matrix((-0.2, -0.3, 0.5), pitch=-60, yaw=10, frame="world")
    kneel.hands = {"R": "grip"}
    side = Pose()
    side.world_poles = True
    side.hips = Vector((0.28, 0.05, 0.25 - BONE["Hips"][2][2]))
    side.rot = {"Hips": ry(-84) @ rx(18), "Spine": rx(15), "Chest": rx(12), "Neck": rx(15), "Head": rx(10)}
    side.feet = {"L": ((0.62, -0.4, 0.2), 10), "R": ((0.6, -0.3, 0.08), 10)}
    side.hands = {"L": ("world", (-0.3, -0.42, 0.05)), "R": ("world", (-0.05, -0.3, 0.05))}
    side.elbow = {"L": Vector((0, -0.3, 1)), "R": Vector((0.3, -1, 0.2))}
    side.hold = on_ground(-0.45, -0.55, 70)
    mid = side.copy()
    mid.world_poles = False
    mid.hips = Vector((0.1, 0.1, -0.62))
    mid.rot = dict(side.rot)
    mid.rot["Hips"] = ry(-40) @ rx(25)
    mid.hands = {}
    mid.feet = {"L": ((0.3, 0.25, 0.12), 40), "R": ((0.1, 0.3, 0.1), 50)}
    mid.hold = hold_matrix((-0.35, -0.45, 0.2), pitch=-20, yaw=50, roll=60, frame="world")
    clips["death_crumple"] = (False, [(0.0, start), (0.45, kneel), (0.85, mid), (1.15, side), (1.4, side.copy())])
    return clips


def breathe(p, t):
    b = math.sin(2 * math.pi * t / 2.0)
    p.rot["Chest"] = p.rot.get("Chest", Quaternion()) @ rx(-1.2 * b)
    p.hips = p.hips + Vector((0, 0, 0.004 * b))
    return p


def lerp_keys(keys, t):
    for (t0, a), (t1, b) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            k = (t - t0) / (t1 - t0) if t1 > t0 else 0
            k = 0.5 - 0.5 * math.cos(math.pi * k)
            return tuple(x + (y - x) * k for x, y in zip(a, b))
    return keys[-1][1]


def blend_target(keys, t, pose, support):
    """A hand target moving between named places (chest points or the weapon's support)."""
    solver = SOLVER
    M = solver.solve(pose, support)
    to_weapon = M["Weapon"] @ solver.rest["Weapon"].inverted()

    def where(k):
        if k == "support":
            return to_weapon @ (GRIP + Vector(support))
        return M["Chest"] @ solver.rest["Chest"].inverted() @ Vector(k[1])
    for (t0, a), (t1, b) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            k = (t - t0) / (t1 - t0) if t1 > t0 else 0
            k = 0.5 - 0.5 * math.cos(math.pi * k)
            return where(a).lerp(where(b), k)
    return where(keys[-1][1])


SOLVER = None


def animate(rig, kind):
    global SOLVER
    SOLVER = Solver(rig)
    rig.animation_data_create()
    clips = build_clips(kind)
    for name in sorted(clips):
        loop, keys = clips[name]
        act = bpy.data.actions.new(name)
        rig.animation_data.action = act
        prev = {}
        for t, pose in keys:
            key_pose(rig, SOLVER, pose, 1 + t * FPS, SUPPORT[kind], prev)
        for fc in act.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = 'LINEAR'
        track = rig.animation_data.nla_tracks.new()
        track.name = name
        track.strips.new(name, 1, act)
        rig.animation_data.action = None
    return sorted(clips)


def export(path, animations):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format='GLB', export_yup=True, export_skins=True,
        export_animations=animations, export_nla_strips=animations, export_force_sampling=True,
        export_frame_step=1, export_def_bones=False, export_texcoords=True, export_normals=True,
        export_colors=False, export_materials='EXPORT', export_image_format='AUTO',
        export_all_influences=False, export_apply=False)


def main():
    kinds = ["rifleman", "sniper", "heavy", "hunter"]
    for side in SIDES:
        size, rows = palette_rows(side)
        write_png(os.path.join(OUT, "textures", "soldiers", side + ".png"), size, size, rows)
    for kind in kinds:
        reset()
        rig = make_armature()
        _, faces = make_mesh(rig, kind, "enemy")
        export(os.path.join(OUT, "models", "soldier_%s.glb" % kind), False)
        print("soldier_%s: %d faces" % (kind, faces))
    reset()
    rig = make_armature()
    make_mesh(rig, "rifleman", "enemy")
    names = animate(rig, "rifleman")
    export(os.path.join(OUT, "models", "soldier_anims.glb"), True)
    print("clips:", ", ".join(names))


main()
