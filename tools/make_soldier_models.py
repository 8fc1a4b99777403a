#!/usr/bin/env python3
"""Writes the soldier test models: a box-built figure with idle, walk, run and
shoot node animations, as self-contained glTF files (buffer embedded).

    python3 tools/make_soldier_models.py [content/models]

glTF axes: right-handed, +Y up, the figure faces +Z (its left hand is at +X).
The output is deterministic, so re-running it leaves git clean."""
import base64
import json
import math
import os
import struct
import sys

# name, parent, pivot (relative to parent), box size, box centre (relative to pivot)
PARTS = [
    ("Hips", None, (0, 0.95, 0), (0.34, 0.16, 0.2), (0, 0, 0)),
    ("Spine", "Hips", (0, 0.1, 0), (0.32, 0.2, 0.2), (0, 0.1, 0)),
    ("Chest", "Spine", (0, 0.2, 0), (0.42, 0.3, 0.24), (0, 0.15, 0)),
    ("Head", "Chest", (0, 0.32, 0), (0.22, 0.24, 0.24), (0, 0.12, 0)),
    ("ArmL", "Chest", (0.27, 0.25, 0), (0.1, 0.56, 0.1), (0, -0.26, 0)),
    ("ArmR", "Chest", (-0.27, 0.25, 0), (0.1, 0.56, 0.1), (0, -0.26, 0)),
    ("Gun", "ArmR", (0, -0.5, 0.12), (0.06, 0.1, 0.5), (0, 0, 0.12)),
    ("LegL", "Hips", (0.1, -0.06, 0), (0.14, 0.86, 0.14), (0, -0.43, 0)),
    ("LegR", "Hips", (-0.1, -0.06, 0), (0.14, 0.86, 0.14), (0, -0.43, 0)),
]


def quat_x(deg):
    a = math.radians(deg) / 2
    return (math.sin(a), 0.0, 0.0, math.cos(a))


def quat_z(deg):
    a = math.radians(deg) / 2
    return (0.0, 0.0, math.sin(a), math.cos(a))


def rnd(v):
    return [round(x, 6) for x in v]


def cycle(period, keys, fn):
    """Keys evenly over one loop; the last equals the first so the loop is seamless."""
    times = [period * i / keys for i in range(keys + 1)]
    return times, [fn(2 * math.pi * i / keys) for i in range(keys + 1)]


def clips(pivots):
    hips = pivots["Hips"]
    # Legs swing about x: a negative angle brings the foot forward (+z).
    def gait(period, leg, arm, lean, bob):
        c = {}
        c[("LegL", "rotation")] = cycle(period, 8, lambda p: quat_x(-leg * math.sin(p)))
        c[("LegR", "rotation")] = cycle(period, 8, lambda p: quat_x(leg * math.sin(p)))
        c[("ArmL", "rotation")] = cycle(period, 8, lambda p: quat_x(arm * math.sin(p)))
        c[("ArmR", "rotation")] = cycle(period, 8, lambda p: quat_x(-arm * math.sin(p)))
        c[("Spine", "rotation")] = cycle(period, 8, lambda p: quat_x(lean))
        c[("Hips", "translation")] = cycle(
            period, 8, lambda p: (hips[0], hips[1] + bob * abs(math.sin(p)) - bob, hips[2]))
        return c

    idle = {
        ("Chest", "rotation"): cycle(2.0, 8, lambda p: quat_x(1.5 * math.sin(p))),
        ("ArmL", "rotation"): cycle(2.0, 8, lambda p: quat_z(4 + 1.0 * math.sin(p))),
        ("ArmR", "rotation"): cycle(2.0, 8, lambda p: quat_z(-4 - 1.0 * math.sin(p))),
        ("Hips", "translation"): cycle(2.0, 8, lambda p: (hips[0], hips[1] + 0.008 * math.sin(p), hips[2])),
        ("LegL", "rotation"): ([0.0, 2.0], [quat_x(0), quat_x(0)]),
        ("LegR", "rotation"): ([0.0, 2.0], [quat_x(0), quat_x(0)]),
        ("Spine", "rotation"): ([0.0, 2.0], [quat_x(0), quat_x(0)]),
    }
    walk = gait(1.0, 25, 18, 3, 0.03)
    run = gait(0.6, 45, 40, 12, 0.06)
    # Raise the gun arm to aim, kick back at the shot, settle.
    aim = quat_x(-80)
    shoot = {
        ("ArmR", "rotation"): ([0.0, 0.05, 0.1, 0.3, 0.4], [aim, quat_x(-92), aim, aim, aim]),
        ("ArmL", "rotation"): ([0.0, 0.4], [quat_x(-60), quat_x(-60)]),
        ("Chest", "rotation"): ([0.0, 0.05, 0.15, 0.4], [quat_x(0), quat_x(-5), quat_x(0), quat_x(0)]),
        ("LegL", "rotation"): ([0.0, 0.4], [quat_x(0), quat_x(0)]),
        ("LegR", "rotation"): ([0.0, 0.4], [quat_x(0), quat_x(0)]),
        ("Spine", "rotation"): ([0.0, 0.4], [quat_x(0), quat_x(0)]),
        ("Hips", "translation"): ([0.0, 0.4], [hips, hips]),
    }
    return [("idle", idle), ("walk", walk), ("run", run), ("shoot", shoot)]


class Writer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, floats, comps, target=None, minmax=False):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        self.data += struct.pack("<%df" % len(floats), *floats)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": 4 * len(floats)}
        if target:
            view["target"] = target
        self.views.append(view)
        acc = {"bufferView": len(self.views) - 1, "componentType": 5126, "count": len(floats) // comps,
               "type": {1: "SCALAR", 3: "VEC3", 4: "VEC4"}[comps]}
        if minmax:
            cols = [floats[i::comps] for i in range(comps)]
            acc["min"] = rnd([min(c) for c in cols])
            acc["max"] = rnd([max(c) for c in cols])
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def add_indices(self, ints):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        self.data += struct.pack("<%dH" % len(ints), *ints)
        self.views.append({"buffer": 0, "byteOffset": offset, "byteLength": 2 * len(ints), "target": 34963})
        self.accessors.append({"bufferView": len(self.views) - 1, "componentType": 5123, "count": len(ints),
                               "type": "SCALAR"})
        return len(self.accessors) - 1


def box_mesh(w, size, centre):
    hx, hy, hz = (s / 2 for s in size)
    cx, cy, cz = centre
    pos, nrm, idx = [], [], []
    faces = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]
    for n, u, v in faces:
        base = len(pos) // 3
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [n[k] + su * u[k] + sv * v[k] for k in range(3)]
            pos += [cx + p[0] * hx, cy + p[1] * hy, cz + p[2] * hz]
            nrm += list(n)
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return w.add(pos, 3, 34962, True), w.add(nrm, 3, 34962), w.add_indices(idx)


def model(scale, colour, path):
    w = Writer()
    parts = [(n, p, tuple(c * scale[i % 3] for i, c in enumerate(pv)),
              tuple(c * scale[i % 3] for i, c in enumerate(sz)),
              tuple(c * scale[i % 3] for i, c in enumerate(ct))) for n, p, pv, sz, ct in PARTS]
    index = {p[0]: i for i, p in enumerate(parts)}
    nodes, meshes = [], []
    for i, (name, parent, pivot, size, centre) in enumerate(parts):
        pa, na, ia = box_mesh(w, size, centre)
        meshes.append({"name": name, "primitives": [{"attributes": {"POSITION": pa, "NORMAL": na}, "indices": ia,
                                                      "material": 1 if name == "Gun" else 0}]})
        node = {"name": name, "translation": rnd(pivot), "mesh": i}
        kids = [index[c[0]] for c in parts if c[1] == name]
        if kids:
            node["children"] = kids
        nodes.append(node)
    pivots = {p[0]: p[2] for p in parts}
    animations = []
    for clip, channels in clips(pivots):
        samplers, chans = [], []
        for (node, prop), (times, values) in sorted(channels.items()):
            inp = w.add([float(t) for t in times], 1, minmax=True)
            comps = 4 if prop == "rotation" else 3
            out = w.add([float(x) for v in values for x in v], comps)
            samplers.append({"input": inp, "output": out, "interpolation": "LINEAR"})
            chans.append({"sampler": len(samplers) - 1, "target": {"node": index[node], "path": prop}})
        animations.append({"name": clip, "samplers": samplers, "channels": chans})
    doc = {
        "asset": {"version": "2.0", "generator": "sortie make_soldier_models.py"},
        "scene": 0,
        "scenes": [{"name": os.path.basename(path), "nodes": [index["Hips"]]}],
        "nodes": nodes,
        "meshes": meshes,
        "materials": [{"name": "Uniform", "pbrMetallicRoughness": {"baseColorFactor": colour, "metallicFactor": 0,
                                                                   "roughnessFactor": 0.9}},
                      {"name": "Gunmetal", "pbrMetallicRoughness": {"baseColorFactor": [0.12, 0.12, 0.13, 1],
                                                                    "metallicFactor": 0.8, "roughnessFactor": 0.4}}],
        "animations": animations,
        "accessors": w.accessors,
        "bufferViews": w.views,
        "buffers": [{"byteLength": len(w.data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(w.data)).decode()}],
    }
    with open(path, "w") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "models")
    os.makedirs(out, exist_ok=True)
    model((1, 1, 1), [0.32, 0.38, 0.24, 1], os.path.join(out, "soldier.gltf"))
    model((1.15, 1.05, 1.15), [0.22, 0.24, 0.28, 1], os.path.join(out, "soldier_heavy.gltf"))


if __name__ == "__main__":
    main()
