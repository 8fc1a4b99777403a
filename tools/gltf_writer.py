"""Small helpers for writing glTF files by hand: a buffer of accessors and box meshes.

glTF axes: right-handed, +Y up."""
import struct


def rnd(v):
    return [round(x, 6) for x in v]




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


