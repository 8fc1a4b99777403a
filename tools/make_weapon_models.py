"""Builds the catalogue weapons and the player's arms in Blender and exports them as glTF:
content/models/weapons/<weapon>.gltf (the weapon: store, loadout and view), content/models/arms/
<weapon>.gltf (the gloved hands and sleeves that hold it in view) and the store's side pictures
content/textures/weapons/<weapon>.png. The files are committed; only remaking them needs Blender:

    blender -b -P tools/make_weapon_models.py

Shapes come from tools/weapon_shapes.py, colours from the catalogue in tools/make_weapons.py.
Nodes the game moves: "Magazine" and "Bolt" in a weapon, "HandL" and "HandR" in its arms."""
import json
import math
import os
import struct
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_weapons import ASSAULT, SNIPER, slug  # noqa: E402
from weapon_shapes import dims  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# Material slots, in this order in every mesh.
BODY, METAL, POLY, GLOW, LENS, SLEEVE, GLOVE = range(7)


def material(name, colour, metal=0.0, rough=0.6):
    m = bpy.data.materials.get(name) or bpy.data.materials.new(name)
    m.use_nodes = True
    p = m.node_tree.nodes["Principled BSDF"]
    p.inputs["Base Color"].default_value = tuple(colour) + (1,)
    p.inputs["Metallic"].default_value = metal
    p.inputs["Roughness"].default_value = rough
    m.diffuse_color = tuple(colour) + (1,)
    return m


class Part:
    """One mesh being built: faces carry their material slot; edges picked for bevels."""

    def __init__(self):
        self.bm = bmesh.new()
        self.bevel = []  # (edges, width)

    def face(self, verts, mat, smooth=False):
        f = self.bm.faces.new(verts)
        f.material_index = mat
        f.smooth = smooth
        return f

    def prism(self, profile, y0, y1, mat, bevel=0.003, m=Matrix()):
        """A side profile [(x, z)...] (counter-clockwise seen from +Y) pushed out from y0 to y1."""
        a = [self.bm.verts.new(m @ Vector((x, y1, z))) for x, z in profile]
        b = [self.bm.verts.new(m @ Vector((x, y0, z))) for x, z in profile]
        faces = [self.face(a, mat), self.face(list(reversed(b)), mat)]
        n = len(profile)
        for i in range(n):
            j = (i + 1) % n
            faces.append(self.face([a[j], a[i], b[i], b[j]], mat))
        if bevel:
            edges = {e for f in faces for e in f.edges}
            self.bevel.append((list(edges), bevel))
        return faces

    def box(self, centre, size, mat, bevel=0.002, m=Matrix()):
        cx, cy, cz = centre
        sx, sy, sz = (s / 2 for s in size)
        prof = [(cx - sx, cz - sz), (cx + sx, cz - sz), (cx + sx, cz + sz), (cx - sx, cz + sz)]
        return self.prism(prof, cy - sy, cy + sy, mat, bevel, m)

    def tube(self, p0, p1, r0, r1, mat, segs=16, inner=0.0, caps=True, smooth=True, bevel=0.0):
        """A cylinder or cone from p0 to p1 (radii r0, r1); with `inner`, a ring of that hole radius."""
        p0, p1 = Vector(p0), Vector(p1)
        axis = (p1 - p0).normalized()
        side = axis.cross(Vector((0, 0, 1)) if abs(axis.z) < 0.9 else Vector((1, 0, 0))).normalized()
        up = side.cross(axis)
        def ring(c, r):
            return [self.bm.verts.new(c + (side * math.cos(2 * math.pi * i / segs) + up * math.sin(2 * math.pi * i / segs)) * r)
                    for i in range(segs)]
        a, b = ring(p0, r0), ring(p1, r1)
        faces = []
        for i in range(segs):
            j = (i + 1) % segs
            faces.append(self.face([a[i], a[j], b[j], b[i]], mat, smooth))
        if inner:
            ia, ib = ring(p0, inner), ring(p1, inner)
            for i in range(segs):
                j = (i + 1) % segs
                faces.append(self.face([ib[i], ib[j], ia[j], ia[i]], mat, smooth))
                faces.append(self.face([ia[i], ia[j], a[j], a[i]], mat))
                faces.append(self.face([b[i], b[j], ib[j], ib[i]], mat))
        elif caps:
            faces.append(self.face(list(reversed(a)), mat))
            faces.append(self.face(b, mat))
        if bevel:
            rims = set(a), set(b)
            self.bevel.append(([e for e in self.bm.edges if any(e.verts[0] in r and e.verts[1] in r for r in rims)], bevel))
        return faces

    def finish(self, name, mats, location=(0, 0, 0)):
        for edges, width in self.bevel:
            edges = [e for e in edges if e.is_valid]
            if edges:
                bmesh.ops.bevel(self.bm, geom=edges, offset=width, segments=1, affect="EDGES", clamp_overlap=True)
        bmesh.ops.recalc_face_normals(self.bm, faces=self.bm.faces)
        mesh = bpy.data.meshes.new(name)
        self.bm.to_mesh(mesh)
        self.bm.free()
        mesh.use_auto_smooth = True
        mesh.auto_smooth_angle = math.radians(35)
        for m in mats:
            mesh.materials.append(m)
        obj = bpy.data.objects.new(name, mesh)
        obj.location = location
        bpy.context.scene.collection.objects.link(obj)
        return obj


def arc(cx, cz, r, a0, a1, n):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)), cz + r * math.sin(math.radians(a0 + (a1 - a0) * i / n)))
            for i in range(n + 1)]


def build_weapon(name, mats):
    d = dims(name)
    L, b = d["L"], d["bulk"]
    rx0, rx1, rz0, rz1, rw = d["rx0"], d["rx1"], d["rz0"], d["rz1"], d["rw"]
    body = Part()
    # Receiver: upper and lower halves, the upper chamfered at the front.
    body.prism([(rx0, 0.0), (rx1 + 0.01, 0.0), (rx1 + 0.01, rz1 - 0.012), (rx1 - 0.01, rz1), (rx0, rz1)],
               -rw / 2, rw / 2, BODY, 0.004)
    body.prism([(rx0 + 0.01, rz0), (rx1 - 0.04, rz0), (rx1 - 0.02, 0.0), (rx0, 0.0)], -rw / 2 + 0.003, rw / 2 - 0.003,
               BODY, 0.004)
    # Rail on top, with cross slots.
    body.box(((rx0 + rx1) / 2 + 0.01, 0, (rz1 + d["rail"]) / 2), (rx1 - rx0 - 0.01, 0.024, d["rail"] - rz1), METAL, 0.001)
    for i in range(int((rx1 - rx0) / 0.02)):
        x = rx0 + 0.02 + i * 0.02
        body.box((x, 0, d["rail"] + 0.002), (0.008, 0.026, 0.004), METAL, 0)
    # Ejection port on the right and its cover.
    body.box(((rx0 + rx1) / 2 + 0.02, -rw / 2 - 0.001, rz1 * 0.45), (0.07, 0.004, 0.026), POLY, 0.001)
    # Trigger guard and trigger.
    gx = d["gx"]
    body.box((gx + 0.045, 0, rz0 - 0.032), (0.07, 0.01, 0.006), METAL, 0.001)
    body.box((gx + 0.078, 0, rz0 - 0.016), (0.006, 0.01, 0.034), METAL, 0.001)
    body.box((gx + 0.04, 0, rz0 - 0.012), (0.006, 0.006, 0.022), METAL, 0)
    # Pistol grip, raked back.
    body.prism([(gx - 0.025, rz0 + 0.004), (gx + 0.028, rz0 + 0.004), (gx - 0.005, rz0 - 0.105), (gx - 0.052, rz0 - 0.1)],
               -0.016, 0.016, POLY, 0.006)
    # Stock.
    sx0 = d["sx0"]
    if d.get("folding"):
        for y in (-0.016, 0.016):
            body.tube((rx0, y, rz1 - 0.015), (sx0 + 0.01, y, rz1 - 0.02), 0.005, 0.005, METAL, 8)
            body.tube((rx0, y, rz0 + 0.01), (sx0 + 0.01, y, rz0 - 0.03), 0.005, 0.005, METAL, 8)
        body.box((sx0 + 0.006, 0, rz0 - 0.005), (0.014, 0.045, 0.12), POLY, 0.004)
    elif d.get("cheek"):
        # A precision stock: cheek rest, thumbhole, deep butt.
        body.prism([(rx0, rz1 - 0.005), (sx0 + 0.06, rz1 + 0.022), (sx0, rz1 + 0.022), (sx0, rz0 - 0.08),
                    (sx0 + 0.05, rz0 - 0.08), (rx0 - 0.09, rz0 - 0.02), (rx0 - 0.05, rz0 - 0.03), (rx0 - 0.05, rz0 + 0.01),
                    (rx0, rz0 + 0.01)], -0.021, 0.021, BODY, 0.007)
        body.box((sx0 - 0.006, 0, (rz1 + rz0 - 0.06) / 2), (0.012, 0.046, rz1 - rz0 + 0.095), POLY, 0.004)
    else:
        # A buffer tube and a sliding stock on it.
        body.tube((rx0, 0, rz1 - 0.022), (sx0 + 0.05, 0, rz1 - 0.022), 0.016, 0.016, METAL, 12)
        body.prism([(sx0 + 0.12, rz1 - 0.002), (sx0, rz1 + 0.004), (sx0, rz0 - 0.07), (sx0 + 0.03, rz0 - 0.07),
                    (sx0 + 0.12, rz1 - 0.05)], -0.02, 0.02, POLY, 0.006)
        body.box((sx0 - 0.005, 0, (rz1 + rz0 - 0.066) / 2), (0.01, 0.044, rz1 - rz0 + 0.07), POLY, 0.003)
    # Handguard: an octagon with vent slots, the barrel in front of it.
    hx0, hx1, hr, bz = d["hx0"], d["hx1"], d["hr"], d["bz"]
    body.tube((rx1 - 0.01, 0, bz), (hx1, 0, bz), hr, hr * 0.94, BODY, 8, smooth=False, bevel=0.003)
    for i in range(4):
        x = hx0 + 0.03 + i * (hx1 - hx0 - 0.06) / 3
        for y in (-1, 1):
            body.box((x, y * hr * 0.9, bz), (0.028, 0.006, 0.01), POLY, 0)
    body.box(((rx1 + hx1) / 2, 0, bz + hr + 0.004), (hx1 - rx1, 0.018, 0.008), METAL, 0.001)
    mz = d["muzzle"]
    body.tube((hx1 - 0.01, 0, bz), (mz - 0.05, 0, bz), d["br"], d["br"], METAL, 12)
    if d.get("brake"):
        body.box((mz - 0.03, 0, bz), (0.065, 0.05, 0.036), METAL, 0.004)
        for k in range(3):
            body.box((mz - 0.05 + k * 0.02, 0, bz), (0.009, 0.052, 0.02), POLY, 0)
    else:
        body.tube((mz - 0.055, 0, bz), (mz, 0, bz), d["br"] * 1.55, d["br"] * 1.45, METAL, 10, bevel=0.002)
        for k in range(3):
            body.box((mz - 0.03, 0, bz), (0.03, 0.004 if k else d["br"] * 3.2, d["br"] * 3.2 if k else 0.004), POLY, 0)
    if d.get("bipod"):
        for y in (-0.018, 0.018):
            body.tube((hx1 - 0.02, y, bz - hr), (hx1 - 0.02 - 0.22 * L, y * 1.4, bz - hr - 0.012), 0.005, 0.004, METAL, 8)
        body.box((hx1 - 0.02, 0, bz - hr - 0.004), (0.03, 0.05, 0.014), METAL, 0.002)

    # Sights. The eye looks along y = 0, z = sight_z.
    sz = d["sight_z"]
    rail = d["rail"]
    sight = d["sight"]
    if sight == "iron":
        rx = d["rear_x"]
        body.tube((rx - 0.004, 0, sz), (rx + 0.004, 0, sz), 0.0145, 0.0145, METAL, 20, inner=0.0105)
        body.box((rx, 0, (rail + sz - 0.0145) / 2 + 0.001), (0.02, 0.022, sz - 0.0145 - rail + 0.004), METAL, 0.002)
        # Front post between protective ears, on a block round the barrel; a bright tip to hold on.
        fx = d["front_x"]
        body.box((fx, 0, bz + hr + 0.006), (0.03, 0.026, 0.014), METAL, 0.002)
        post_base = bz + hr + 0.012
        body.box((fx, 0, (post_base + sz) / 2 - 0.002), (0.006, 0.0055, sz - post_base - 0.004), METAL, 0)
        body.box((fx, 0, sz - 0.0015), (0.006, 0.0055, 0.003), GLOW, 0)
        for y in (-1, 1):
            body.box((fx, y * 0.013, (post_base + sz) / 2), (0.012, 0.004, sz - post_base + 0.006), METAL, 0.001)
    elif sight in ("dot", "holo"):
        x0 = d["rear_x"] + 0.04
        if sight == "dot":
            body.tube((x0, 0, sz), (x0 + 0.065, 0, sz), 0.021, 0.021, METAL, 20, inner=0.0175)
            body.box((x0 + 0.03, 0, (rail + sz - 0.02) / 2 + 0.002), (0.05, 0.026, sz - 0.02 - rail + 0.004), METAL, 0.002)
            body.tube((x0 + 0.03, -0.021, sz), (x0 + 0.03, -0.03, sz), 0.006, 0.006, METAL, 10)  # brightness knob
        else:
            # A window on a base: the frame, a hood over it, the battery box behind.
            hw, hh = 0.022, 0.018
            body.box((x0 + 0.055, 0, sz + hh + 0.003), (0.012, 2 * hw + 0.012, 0.006), POLY, 0.002)
            for y in (-1, 1):
                body.box((x0 + 0.055, y * (hw + 0.003), sz + 0.002), (0.012, 0.006, 2 * hh + 0.008), POLY, 0.002)
            body.box((x0 + 0.03, 0, sz + hh + 0.006), (0.06, 2 * hw + 0.006, 0.004), POLY, 0.001)
            body.box((x0 + 0.03, 0, (rail + sz - hh) / 2 + 0.002), (0.08, 2 * hw + 0.01, sz - hh - rail + 0.004), POLY, 0.003)
        # The reticle floats in the window: the dot on the aim point.
        dx = x0 + (0.055 if sight == "holo" else 0.06)
        body.tube((dx - 0.0005, 0, sz), (dx + 0.0005, 0, sz), 0.0024, 0.0024, GLOW, 12)
        if sight == "holo":
            for ang in range(4):
                a = math.radians(45 + ang * 90)
                body.box((dx, math.cos(a) * 0.011, sz + math.sin(a) * 0.011), (0.001, 0.0035, 0.0035), GLOW, 0)
    else:
        # A scope on two rings: bells, turrets, dark glass at both ends.
        s0, s1 = -0.1 * L, 0.1 * L
        tr = 0.015 * (0.9 + 0.1 * b)
        body.tube((s0, 0, sz), (s1, 0, sz), tr, tr, METAL, 20)
        body.tube((s1, 0, sz), (s1 + 0.035, 0, sz), tr, tr * 1.55, METAL, 20)
        body.tube((s1 + 0.035, 0, sz), (s1 + 0.075, 0, sz), tr * 1.55, tr * 1.55, METAL, 20, bevel=0.002)
        body.tube((s0 - 0.02, 0, sz), (s0, 0, sz), tr * 1.35, tr, METAL, 20)
        body.tube((s0 - 0.06, 0, sz), (s0 - 0.02, 0, sz), tr * 1.35, tr * 1.35, METAL, 20, bevel=0.002)
        body.tube((s1 + 0.073, 0, sz), (s1 + 0.076, 0, sz), tr * 1.4, tr * 1.4, LENS, 20)
        body.tube((s0 - 0.063, 0, sz), (s0 - 0.06, 0, sz), tr * 1.2, tr * 1.2, LENS, 20)
        body.tube((0, 0, sz + tr - 0.002), (0, 0, sz + tr + 0.016), 0.011, 0.011, METAL, 14, bevel=0.0015)
        body.tube((0, -tr + 0.002, sz), (0, -tr - 0.016, sz), 0.011, 0.011, METAL, 14, bevel=0.0015)
        for x in (s0 + 0.025, s1 - 0.02):
            body.tube((x - 0.008, 0, sz), (x + 0.008, 0, sz), tr + 0.004, tr + 0.004, METAL, 20, inner=tr)
            body.box((x, 0, (rail + sz - tr) / 2), (0.016, 0.016, sz - tr - rail + 0.002), METAL, 0.001)
    weapon = body.finish("Body", mats)

    # Magazine: hangs from the well, moved as one piece by the reload.
    mag = Part()
    ml, mk = d["mag"], d["magk"]
    if mk == "drum":
        mag.tube((0, -0.05, -0.09), (0, 0.05, -0.09), 0.085, 0.085, POLY, 24, bevel=0.006)
        mag.box((0, 0, -0.02), (0.05, 0.04, 0.05), POLY, 0.003)
        for y in (-0.052, 0.052):
            mag.tube((0, y, -0.09), (0, y * 1.08, -0.09), 0.03, 0.03, METAL, 16)
    else:
        curve = 0.35 if mk == "curved" else 0.0
        half = 0.04 if mk == "box" else 0.03
        n = 6
        front, back = [], []
        for i in range(n + 1):
            t = i / n
            cx = curve * ml * t * t
            front.append((cx + half, 0.012 - (ml + 0.012) * t))
            back.append((cx - half, 0.012 - (ml + 0.012) * t))
        prof = back + list(reversed(front))
        mag.prism(prof, -0.0215, 0.0215, POLY, 0.004)
        # Base plate and a ridge down each side.
        bx = curve * ml
        mag.box((bx, 0, -ml - 0.004), (2 * half + 0.012, 0.05, 0.01), POLY, 0.003)
    magazine = mag.finish("Magazine", mats, (d["mx"], 0, rz0))

    # Bolt or charging handle: slides back after a shot or a reload.
    bolt = Part()
    if d.get("bolt"):
        bolt.tube((0, 0, 0), (0, -0.055, -0.012), 0.006, 0.006, METAL, 10)
        bolt.tube((0, -0.052, -0.012), (0, -0.064, -0.013), 0.011, 0.011, METAL, 12, bevel=0.003)
        bolt_at = (rx0 + 0.07, -rw / 2, rz1 * 0.4)
    else:
        bolt.box((0, 0, 0), (0.02, 0.05, 0.012), METAL, 0.003)
        bolt.box((0, -0.028, 0), (0.014, 0.01, 0.016), METAL, 0.003)
        bolt_at = (rx0 + 0.015, 0, rz1 - 0.004)
    boltobj = bolt.finish("Bolt", mats, bolt_at)
    return [weapon, magazine, boltobj]


def forearm(part, wrist, elbow, hand_centre, hand_size, hand_rot, fingers):
    """A sleeve from the elbow to the wrist and a gloved hand (palm, fingers, thumb) round a grip."""
    part.tube(elbow, wrist, 0.052, 0.04, SLEEVE, 14, bevel=0.004)
    w = Vector(wrist)
    e = Vector(elbow)
    cuff = w + (e - w).normalized() * 0.02
    part.tube(cuff, w, 0.043, 0.043, SLEEVE, 14, bevel=0.003)
    part.tube(w, w + (Vector(hand_centre) - w) * 0.45, 0.034, 0.033, GLOVE, 12)
    m = Matrix.Translation(hand_centre) @ hand_rot
    part.box((0, 0, 0), hand_size, GLOVE, 0.012, m)
    for c, s in fingers:
        part.box(c, s, GLOVE, 0.007, m)


def build_arms(name, mats):
    d = dims(name)
    rz0, gx, bz, hr = d["rz0"], d["gx"], d["bz"], d["hr"]
    # Right hand round the pistol grip, the trigger finger along the guard; the forearm runs back
    # to the elbow below and right of the eye.
    r = Part()
    rc = (gx - 0.02, -0.004, rz0 - 0.052)
    tilt = Matrix.Rotation(math.radians(-17), 4, "Y")
    forearm(r, (gx - 0.07, -0.03, rz0 - 0.095), (-0.52, -0.25, -0.36), rc, (0.06, 0.062, 0.082), tilt,
            [((0.034, 0.0, 0.0), (0.03, 0.058, 0.074)),            # fingers wrapped round the front
             ((0.045, 0.02, 0.036), (0.05, 0.016, 0.016)),         # trigger finger
             ((0.01, 0.033, 0.042), (0.05, 0.016, 0.018))])         # thumb over the receiver's left
    hand_r = r.finish("HandR", mats)
    # Left hand under the handguard, fingers up its right side, thumb on its left.
    l = Part()
    lx = d["hx0"] + 0.45 * (d["hx1"] - d["hx0"])
    lc = (lx, 0.012, bz - hr - 0.018)
    forearm(l, (lx - 0.06, 0.045, bz - hr - 0.05), (-0.36, 0.46, -0.37), lc, (0.085, 0.06, 0.036),
            Matrix.Rotation(math.radians(8), 4, "X"),
            [((0.004, -hr - 0.012, 0.026), (0.078, 0.02, 0.05)),
             ((-0.01, hr + 0.002, 0.018), (0.05, 0.018, 0.03))])
    hand_l = l.finish("HandL", mats)
    return [hand_r, hand_l]


def export(objs, path):
    bpy.ops.object.select_all(action="DESELECT")
    for o in objs:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objs[0]
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLTF_EMBEDDED", use_selection=True, export_apply=True,
                              export_yup=True, export_animations=False, export_texcoords=False,
                              export_cameras=False, export_lights=False, export_extras=False)
    # Glowing sight tips ignore the light.
    with open(path) as f:
        doc = json.load(f)
    used = False
    for m in doc.get("materials", []):
        if m.get("name") == "Glow":
            m.setdefault("extensions", {})["KHR_materials_unlit"] = {}
            used = True
    if used:
        doc["extensionsUsed"] = sorted(set(doc.get("extensionsUsed", [])) | {"KHR_materials_unlit"})
    doc["asset"]["generator"] = "Sortie make_weapon_models.py (Blender %s)" % bpy.app.version_string
    with open(path, "w") as f:
        json.dump(doc, f, indent=None, separators=(",", ":"), sort_keys=True)
        f.write("\n")


def clear():
    for o in list(bpy.data.objects):
        bpy.data.objects.remove(o)
    for m in list(bpy.data.meshes):
        bpy.data.meshes.remove(m)


def strip_notes(path):
    """Drops the text chunks Cycles writes (its render times): the same picture, the same bytes."""
    with open(path, "rb") as f:
        data = f.read()
    out, i = bytearray(data[:8]), 8
    while i < len(data):
        n = struct.unpack(">I", data[i:i + 4])[0]
        if data[i + 4:i + 8] not in (b"tEXt", b"iTXt", b"zTXt"):
            out += data[i:i + 12 + n]
        i += 12 + n
    with open(path, "wb") as f:
        f.write(bytes(out))


def picture(objs, path):
    """The store's side view: the weapon's right side, muzzle to the right, on a clear ground."""
    scene = bpy.context.scene
    xs = [(o.matrix_world @ Vector(c)).x for o in objs for c in o.bound_box]
    zs = [(o.matrix_world @ Vector(c)).z for o in objs for c in o.bound_box]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    cam_data = bpy.data.cameras.new("Cam")
    cam_data.type = "ORTHO"
    w, h = (960, 420) if os.environ.get("BIG") else (320, 140)
    cam_data.ortho_scale = max(max(xs) - min(xs), (max(zs) - min(zs)) * w / h) * 1.06
    cam = bpy.data.objects.new("Cam", cam_data)
    cam.location = (cx, -3, cz)
    cam.rotation_euler = (math.radians(90), 0, 0)
    scene.collection.objects.link(cam)
    scene.camera = cam
    sun_data = bpy.data.lights.new("Sun", "SUN")
    sun_data.energy = 3.5
    sun = bpy.data.objects.new("Sun", sun_data)
    sun.rotation_euler = (math.radians(55), math.radians(-25), math.radians(-20))
    scene.collection.objects.link(sun)
    fill_data = bpy.data.lights.new("Fill", "SUN")
    fill_data.energy = 1.2
    fill = bpy.data.objects.new("Fill", fill_data)
    fill.rotation_euler = (math.radians(120), math.radians(30), math.radians(160))
    scene.collection.objects.link(fill)
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 24
    scene.cycles.use_denoising = False
    scene.cycles.seed = 1
    # One thread: the same picture on every run.
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 1
    # No render time, date or host written into the file.
    for flag in dir(scene.render):
        if flag.startswith("use_stamp"):
            setattr(scene.render, flag, False)
    scene.render.film_transparent = True
    scene.render.resolution_x, scene.render.resolution_y = w, h
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    scene.render.image_settings.compression = 100
    scene.render.filepath = path
    scene.view_settings.view_transform = "Standard"
    world = scene.world or bpy.data.worlds.new("World")
    scene.world = world
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.35, 0.37, 0.4, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.8
    bpy.ops.render.render(write_still=True)
    strip_notes(path)
    for o in (cam, sun, fill):
        bpy.data.objects.remove(o)


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    only = set(argv)
    for d in ("models/weapons", "models/arms", "textures/weapons"):
        os.makedirs(os.path.join(ROOT, d), exist_ok=True)
    for w in ASSAULT + SNIPER:
        name, colour = w.name, w.body
        s = slug(name)
        if only and s not in only:
            continue
        clear()
        mats = [material("Body", colour, 0.15, 0.55), material("Metal", (0.07, 0.07, 0.075), 0.7, 0.35),
                material("Polymer", (0.035, 0.035, 0.038), 0.0, 0.7), material("Glow", (1.0, 0.55, 0.1)),
                material("Lens", (0.05, 0.09, 0.16), 0.9, 0.1), material("Sleeve", (0.3, 0.33, 0.22), 0.0, 0.9),
                material("Glove", (0.1, 0.085, 0.07), 0.0, 0.8)]
        if dims(name)["sight"] in ("dot", "holo"):
            mats[GLOW].node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (1.0, 0.12, 0.08, 1)
            mats[GLOW].diffuse_color = (1.0, 0.12, 0.08, 1)
        weapon = build_weapon(name, mats)
        export(weapon, os.path.join(ROOT, "models/weapons/%s.gltf" % s))
        picture(weapon, os.path.join(ROOT, "textures/weapons/%s.png" % s))
        arms = build_arms(name, mats)
        export(arms, os.path.join(ROOT, "models/arms/%s.gltf" % s))


main()
