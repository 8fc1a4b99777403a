#!/usr/bin/env python3
"""Writes the weapon catalogue's art: a box-built glTF model per weapon
(content/models/weapons), a side-view picture of the same boxes
(content/textures/weapons), an object template that shows the model
(content/templates/weapons), and the store's item icons (content/textures/icons).

    python3 tools/make_weapons.py

The catalogue itself (names, prices, stats) is WEAPONS below; tools/make_menu.py
reads it to author the loadout. Deterministic output, so re-running leaves git clean."""
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from gltf_writer import Writer, box_mesh, rnd  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")

# Parts are boxes: (size, centre, material) in metres; the barrel points along +X.
def rifle(length=1.0, barrel=0.45, mag=0.22, stock=0.28, scope=False, drum=False, bulk=1.0):
    b = bulk
    parts = [
        ((0.42 * length, 0.11 * b, 0.07), (0.0, 0.0, 0.0), 0),                         # receiver
        ((barrel * length, 0.035, 0.035), (0.21 * length + barrel * length / 2, 0.02, 0), 1),  # barrel
        ((0.24 * length, 0.075 * b, 0.075), (0.27 * length, 0.0, 0.0), 0),            # handguard
        ((stock, 0.1 * b, 0.06), (-0.21 * length - stock / 2, -0.02, 0), 0),          # stock
        ((0.05, 0.13, 0.05), (-0.12 * length, -0.11, 0), 1),                           # grip
    ]
    if drum:
        parts.append(((0.16, 0.16, 0.12), (0.04, -0.13, 0), 1))
    else:
        parts.append(((0.06, mag, 0.05), (0.05, -0.05 - mag / 2, 0), 1))          # magazine
    if scope:
        parts.append(((0.3, 0.06, 0.06), (0.0, 0.1, 0), 1))
        parts.append(((0.03, 0.05, 0.03), (-0.06, 0.06, 0), 1))
        parts.append(((0.03, 0.05, 0.03), (0.08, 0.06, 0), 1))
    else:
        parts.append(((0.08, 0.03, 0.03), (-0.02, 0.075, 0), 1))                     # rear sight
    return parts


# name, id, class label, price, stats (damage, fire rate, reload s, range m, accuracy, weight kg),
# body colour, parts
ASSAULT = [
    ("Ranger M4", "Assault Rifle", 0, (34, 8.5, 2.4, 120, 62, 3.4), (0.24, 0.27, 0.22), rifle()),
    ("Falcon SMG", "Submachine Gun", 300, (24, 12.0, 1.8, 60, 48, 2.6), (0.18, 0.2, 0.26),
     rifle(length=0.75, barrel=0.2, mag=0.28, stock=0.18)),
    ("Vanguard K7", "Assault Rifle", 550, (38, 9.0, 2.2, 140, 66, 3.6), (0.45, 0.36, 0.22), rifle(barrel=0.5)),
    ("Tempest LMG", "Light Machine Gun", 900, (42, 10.0, 4.5, 150, 55, 7.8), (0.2, 0.22, 0.2),
     rifle(length=1.15, barrel=0.55, stock=0.3, drum=True, bulk=1.3)),
    ("Bulwark BR", "Battle Rifle", 1300, (56, 6.0, 2.8, 180, 74, 4.4), (0.3, 0.26, 0.2),
     rifle(length=1.1, barrel=0.55, mag=0.18, scope=True)),
    ("Viper X", "Carbine", 1800, (46, 11.0, 2.0, 160, 78, 3.1), (0.5, 0.12, 0.1), rifle(length=0.95, barrel=0.42)),
]
SNIPER = [
    ("Longshot 700", "Bolt-Action Sniper", 0, (88, 1.2, 3.2, 400, 88, 5.2), (0.3, 0.24, 0.16),
     rifle(length=1.2, barrel=0.75, mag=0.1, stock=0.34, scope=True)),
    ("Hawkeye SR", "Marksman Rifle", 700, (72, 2.5, 2.6, 350, 84, 4.6), (0.22, 0.25, 0.2),
     rifle(length=1.15, barrel=0.65, mag=0.16, stock=0.3, scope=True)),
    ("Nightfall .50", "Anti-Materiel Rifle", 1600, (100, 0.8, 4.0, 600, 92, 12.5), (0.14, 0.15, 0.17),
     rifle(length=1.35, barrel=0.9, mag=0.16, stock=0.36, scope=True, bulk=1.4)),
]

METAL = (0.09, 0.09, 0.1)


def slug(name):
    return "".join(c.lower() if c.isalnum() else "_" for c in name).strip("_").replace("__", "_")


def write_model(path, parts, body):
    w = Writer()
    nodes, meshes = [], []
    for i, (size, centre, mat) in enumerate(parts):
        pa, na, ia = box_mesh(w, size, centre)
        meshes.append({"name": "Part%d" % i, "primitives": [{"attributes": {"POSITION": pa, "NORMAL": na},
                                                              "indices": ia, "material": mat}]})
        nodes.append({"name": "Part%d" % i, "mesh": i})
    import base64
    doc = {
        "asset": {"version": "2.0", "generator": "Sortie make_weapons.py"},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(nodes)))}],
        "nodes": nodes,
        "meshes": meshes,
        "materials": [
            {"name": "Body", "pbrMetallicRoughness": {"baseColorFactor": list(body) + [1], "metallicFactor": 0.1,
                                                     "roughnessFactor": 0.7}},
            {"name": "Metal", "pbrMetallicRoughness": {"baseColorFactor": list(METAL) + [1], "metallicFactor": 0.6,
                                                      "roughnessFactor": 0.4}},
        ],
        "accessors": w.accessors,
        "bufferViews": w.views,
        "buffers": [{"byteLength": len(w.data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(w.data)).decode()}],
    }
    with open(path, "w") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")


def png(path, w, h, pixels):
    rows = b"".join(b"\0" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def render_side(path, parts, body, w=320, h=140):
    """An orthographic side view of the boxes, lit from above, fitted to the picture."""
    xs = [c[0] - s[0] / 2 for s, c, _ in parts] + [c[0] + s[0] / 2 for s, c, _ in parts]
    ys = [c[1] - s[1] / 2 for s, c, _ in parts] + [c[1] + s[1] / 2 for s, c, _ in parts]
    span = max(max(xs) - min(xs), (max(ys) - min(ys)) * w / h)
    scale = (w - 16) / span
    ox = w / 2 - (max(xs) + min(xs)) / 2 * scale
    oy = h / 2 + (max(ys) + min(ys)) / 2 * scale
    px = bytearray(w * h * 4)
    # Far parts first so near ones cover them.
    for size, centre, mat in sorted(parts, key=lambda p: -(p[1][2] + p[0][2] / 2)):
        colour = body if mat == 0 else METAL
        x0 = int(ox + (centre[0] - size[0] / 2) * scale)
        x1 = int(ox + (centre[0] + size[0] / 2) * scale)
        y0 = int(oy - (centre[1] + size[1] / 2) * scale)
        y1 = int(oy - (centre[1] - size[1] / 2) * scale)
        for y in range(max(0, y0), min(h, y1 + 1)):
            t = (y - y0) / max(1, y1 - y0)
            light = 1.35 - 0.55 * t  # brighter at the top edge
            edge = y in (y0, y1)
            for x in range(max(0, x0), min(w, x1 + 1)):
                k = 0.6 if edge or x in (x0, x1) else light
                i = (y * w + x) * 4
                px[i:i + 4] = bytes([min(255, int(255 * c * k * 1.4)) for c in colour] + [255])
    png(path, w, h, px)


def icon(path, kind, size=96):
    px = bytearray(size * size * 4)
    c = size / 2
    for y in range(size):
        for x in range(size):
            fx, fy = x + 0.5 - c, y + 0.5 - c
            r = math.hypot(fx, fy)
            col = None
            if kind == "grenade":
                if r < size * 0.3 and fy > -size * 0.2:
                    col = (70, 96, 52) if (int((fx + 40) / 9) + int((fy + 40) / 9)) % 2 else (92, 122, 66)
                elif abs(fx) < size * 0.1 and -size * 0.36 < fy <= -size * 0.18:
                    col = (140, 140, 150)
                elif size * 0.08 < fx < size * 0.3 and -size * 0.34 < fy < -size * 0.27:
                    col = (170, 170, 180)
            elif kind == "health":
                if max(abs(fx), abs(fy)) < size * 0.4:
                    col = (235, 235, 235)
                    if (abs(fx) < size * 0.1 and abs(fy) < size * 0.3) or (abs(fy) < size * 0.1 and abs(fx) < size * 0.3):
                        col = (210, 40, 40)
            elif kind == "diamond":
                if abs(fx) / (size * 0.38) + abs(fy) / (size * 0.42) < 1:
                    col = (110, 220, 255) if fx < 0 else (60, 170, 235)
                    if fy < -size * 0.1:
                        col = (170, 240, 255)
            elif kind == "coin":
                if r < size * 0.4:
                    col = (250, 200, 40) if r < size * 0.32 else (215, 160, 20)
                    if abs(fx) < size * 0.05 and abs(fy) < size * 0.18:
                        col = (190, 140, 10)
            elif kind == "video":
                if max(abs(fx), abs(fy) * 1.3) < size * 0.42:
                    col = (225, 60, 60)
                    if fx > -size * 0.13 and abs(fy) < (size * 0.17 - fx) * 0.55 and fx < size * 0.2:
                        col = (255, 255, 255)
            if col:
                px[(y * size + x) * 4:(y * size + x) * 4 + 4] = bytes(col + (255,))
    png(path, size, size, px)


def catalogue():
    """The weapon entries in catalogue order, with the content paths of their art."""
    out = {}
    for kind, table in (("assault", ASSAULT), ("sniper", SNIPER)):
        out[kind] = []
        for i, (name, label, price, stats, body, parts) in enumerate(table):
            s = slug(name)
            out[kind].append({"name": name, "label": label, "price": price, "stats": stats, "id": i,
                              "model": "templates/weapons/%s.json" % s, "picture": "textures/weapons/%s.png" % s,
                              "slug": s, "body": body, "parts": parts})
    return out


def main():
    for d in ("models/weapons", "textures/weapons", "templates/weapons", "textures/icons"):
        os.makedirs(os.path.join(ROOT, d), exist_ok=True)
    for kind, entries in catalogue().items():
        for e in entries:
            write_model(os.path.join(ROOT, "models/weapons/%s.gltf" % e["slug"]), e["parts"], e["body"])
            render_side(os.path.join(ROOT, e["picture"]), e["parts"], e["body"])
            template = {"name": e["slug"], "components": [
                {"type": "ModelRenderer", "fields": {"model": "models/weapons/%s.gltf" % e["slug"]}}]}
            with open(os.path.join(ROOT, e["model"]), "w") as f:
                json.dump(template, f, indent=1)
                f.write("\n")
    for kind in ("grenade", "health", "diamond", "coin", "video"):
        icon(os.path.join(ROOT, "textures/icons/%s.png" % kind), kind)


if __name__ == "__main__":
    main()
