#!/usr/bin/env python3
"""Writes the weapon catalogue: an object template per weapon that shows its model
(content/templates/weapons) and the store's item icons (content/textures/icons). The models
and side pictures themselves are Blender's (tools/make_weapon_models.py).

    python3 tools/make_weapons.py

The catalogue itself (names, prices, stats and handling) is ASSAULT and SNIPER below: the
store and loadout (tools/make_menu.py), the player's weapons (tools/make_player.py) and the
missions' sniper rifles (tools/make_gameplay.py) all read it. Deterministic output, so
re-running leaves git clean."""
import json
import math
import os
from collections import namedtuple

from png_file import write_png

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")

# One row a weapon, the store's entry and the rifle in the hands together, so the two cannot
# part: name, class label, price, stats (damage, fire rate, reload s, range m, accuracy,
# weight kg), body colour; then its magazine, the field of view in its sights (under 40 a
# scope, which aims in first person even from over the shoulder), the shot's sound, and
# whether it fires a shot a press.
Weapon = namedtuple("Weapon", "name label price stats body clip fov sound semi", defaults=(False,))
ASSAULT = [
    Weapon("Ranger M4", "Assault Rifle", 0, (34, 8.5, 2.4, 120, 62, 3.4), (0.24, 0.27, 0.22), 30, 48, "shot_rifle"),
    Weapon("Falcon SMG", "Submachine Gun", 300, (24, 12.0, 1.8, 60, 48, 2.6), (0.18, 0.2, 0.26), 32, 52, "shot_smg"),
    Weapon("Vanguard K7", "Assault Rifle", 550, (38, 9.0, 2.2, 140, 66, 3.6), (0.45, 0.36, 0.22), 30, 46, "shot_rifle"),
    Weapon("Tempest LMG", "Light Machine Gun", 900, (42, 10.0, 4.5, 150, 55, 7.8), (0.2, 0.22, 0.2), 100, 46, "shot_heavy"),
    Weapon("Bulwark BR", "Battle Rifle", 1300, (56, 6.0, 2.8, 180, 74, 4.4), (0.3, 0.26, 0.2), 20, 34, "shot_heavy"),
    Weapon("Viper X", "Carbine", 1800, (46, 11.0, 2.0, 160, 78, 3.1), (0.5, 0.12, 0.1), 30, 46, "shot_rifle"),
]
SNIPER = [
    Weapon("Longshot 700", "Bolt-Action Sniper", 0, (88, 1.2, 3.2, 400, 88, 5.2), (0.3, 0.24, 0.16),
           5, 18, "shot_sniper", semi=True),
    Weapon("Hawkeye SR", "Marksman Rifle", 700, (72, 2.5, 2.6, 350, 84, 4.6), (0.22, 0.25, 0.2),
           10, 24, "shot_sniper", semi=True),
    Weapon("Nightfall .50", "Anti-Materiel Rifle", 1600, (100, 0.8, 4.0, 600, 92, 12.5), (0.14, 0.15, 0.17),
           5, 14, "shot_sniper", semi=True),
]


def slug(name):
    return "".join(c.lower() if c.isalnum() else "_" for c in name).strip("_").replace("__", "_")


def png(path, w, h, pixels):
    write_png(path, w, h, (pixels[y * w * 4:(y + 1) * w * 4] for y in range(h)))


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
        for i, w in enumerate(table):
            s = slug(w.name)
            out[kind].append({"name": w.name, "label": w.label, "price": w.price, "stats": w.stats, "id": i,
                              "model": "templates/weapons/%s.json" % s, "picture": "textures/weapons/%s.png" % s,
                              "slug": s, "body": w.body})
    return out


def main():
    for d in ("templates/weapons", "textures/icons"):
        os.makedirs(os.path.join(ROOT, d), exist_ok=True)
    for kind, entries in catalogue().items():
        for e in entries:
            template = {"name": e["slug"], "components": [
                {"type": "ModelRenderer", "fields": {"model": "models/weapons/%s.gltf" % e["slug"]}}]}
            with open(os.path.join(ROOT, e["model"]), "w") as f:
                json.dump(template, f, indent=1)
                f.write("\n")
    for kind in ("grenade", "health", "diamond", "coin", "video"):
        icon(os.path.join(ROOT, "textures/icons/%s.png" % kind), kind)


if __name__ == "__main__":
    main()
