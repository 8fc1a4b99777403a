#!/usr/bin/env python3
"""Writes the battlefield: the 24 assault levels, the 10 sniper levels and the match arena
as level files (content/levels/*.lvl, our text format; see README "Levels"), and for each
a root template (content/levels/*.json) that the gameplay scenes list as their levels.

Every placement is nudged clear of the solids the level makes, so soldiers and waypoints
land on open ground. Run it after changing a recipe; the output is committed."""
import json, math, os, random, sys

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "content", "levels")
MISSIONS = json.load(open(os.path.join(HERE, "..", "content", "templates", "GameManager.json")))


def table(name):
    for c in MISSIONS["components"]:
        if c["type"] == "GamesManeger":
            return c["fields"][name]


# Missions that ask this many kills or more get an ammunition crate on the way, then two.
SUPPLY_FROM, TWO_SUPPLIES_FROM = 10, 18

PROP_BOX = {"crate": (1.2, 1.2), "barrel": (0.65, 0.65), "container": (2.45, 6.1), "car": (1.85, 4.3),
            "truck": (2.5, 7.4), "tree": (0.55, 0.55), "pine": (0.55, 0.55), "rock": (2.2, 1.9),
            "pole": (0.35, 0.35), "tent": (3.2, 4.2), "tower": (3.6, 3.6), "tank": (3.4, 7.0),
            "fence": (0.12, 4.0), "sandbags": (2.6, 0.9), "supply": (1.1, 0.7)}


class Level:
    def __init__(self, name, title, w, d, sky="day", materials=None, **air):
        self.name, self.title, self.w, self.d = name, title, w, d
        self.lines = [f'title "{title}"']
        opts = " ".join(f"{k}={v}" for k, v in air.items())
        self.lines.append(f"sky {sky} {opts}".strip())
        mats = dict(ground="dirt", wall="concrete", building="facade", roof="roof", cover="sandbag", road="asphalt")
        mats.update(materials or {})
        self.lines.append("materials " + " ".join(f"{k}={v}" for k, v in mats.items()))
        self.lines.append(f"size {w} {d}")
        self.rects = []  # (cx, cz, hw, hd, yaw) of solids at ground level
        self.hostiles = 0
        self.hostile_spots = []
        self.groups = set()
        self.rng = random.Random(name)
        self.player = None
        self.authored = []  # children of the root template a scene may point at

    def add(self, line):
        self.lines.append(line)

    def comment(self, text):
        self.lines.append("")
        self.lines.append("# " + text)

    def solid(self, x, z, w, d, yaw=0):
        self.rects.append((x, z, w / 2, d / 2, yaw))

    def free(self, x, z, margin=1.0):
        if abs(x) > self.w / 2 - 2 or abs(z) > self.d / 2 - 2:
            return False
        for (cx, cz, hw, hd, yaw) in self.rects:
            a = math.radians(-yaw)
            dx, dz = x - cx, z - cz
            lx = dx * math.cos(a) + dz * math.sin(a)
            lz = -dx * math.sin(a) + dz * math.cos(a)
            if abs(lx) < hw + margin and abs(lz) < hd + margin:
                return False
        return True

    def clear(self, x, z, margin=1.2):
        """The nearest open spot to (x, z)."""
        if self.free(x, z, margin):
            return x, z
        for r in range(1, 40):
            for k in range(16):
                a = k * math.pi / 8
                nx, nz = x + math.cos(a) * r * 0.75, z + math.sin(a) * r * 0.75
                if self.free(nx, nz, margin):
                    return round(nx, 1), round(nz, 1)
        raise SystemExit(f"{self.name}: no open ground near {x} {z}")

    # --- pieces
    def box(self, x, z, w, d, h, mat=None, yaw=0, y=0):
        self.add(f"box {x} {z} {w} {d} {h}" + (f" mat={mat}" if mat else "") + (f" yaw={yaw}" if yaw else "") +
                 (f" y={y}" if y else ""))
        if y < 1.5:
            self.solid(x, z, w, d, yaw)

    def building(self, x, z, w, d, h, mat=None, yaw=0):
        self.add(f"building {x} {z} {w} {d} {h}" + (f" mat={mat}" if mat else "") + (f" yaw={yaw}" if yaw else ""))
        self.solid(x, z, w + 0.3, d + 0.3, yaw)

    def wall(self, x1, z1, x2, z2, h=3, mat=None, t=0.4):
        self.add(f"wall {x1} {z1} {x2} {z2} h={h} t={t}" + (f" mat={mat}" if mat else ""))
        cx, cz = (x1 + x2) / 2, (z1 + z2) / 2
        length = math.hypot(x2 - x1, z2 - z1)
        yaw = math.degrees(math.atan2(x2 - x1, z2 - z1))
        self.solid(cx, cz, t, length + t, yaw)

    def compound(self, cx, cz, w, d, h=3, gates="s", gate=5, mat=None):
        """Four walls with a gap on the named sides (n, s, e, w)."""
        x0, x1, z0, z1 = cx - w / 2, cx + w / 2, cz - d / 2, cz + d / 2
        sides = {"s": ((x0, z0), (x1, z0)), "n": ((x0, z1), (x1, z1)), "w": ((x0, z0), (x0, z1)), "e": ((x1, z0), (x1, z1))}
        for k, (a, b) in sides.items():
            if k in gates:
                mx, mz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
                ux, uz = (b[0] - a[0]), (b[1] - a[1])
                L = math.hypot(ux, uz)
                ux, uz = ux / L * gate / 2, uz / L * gate / 2
                self.wall(a[0], a[1], round(mx - ux, 1), round(mz - uz, 1), h, mat)
                self.wall(round(mx + ux, 1), round(mz + uz, 1), b[0], b[1], h, mat)
            else:
                self.wall(a[0], a[1], b[0], b[1], h, mat)

    def cover(self, x, z, w, d, height="low", mat=None, yaw=0):
        self.add(f"cover {x} {z} {w} {d} {height}" + (f" mat={mat}" if mat else "") + (f" yaw={yaw}" if yaw else ""))
        self.solid(x, z, w, d, yaw)

    def prop(self, kind, x, z, yaw=0, s=1):
        x, z = round(x, 1), round(z, 1)
        self.add(f"{kind} {x} {z}" + (f" yaw={yaw}" if yaw else "") + (f" s={s}" if s != 1 else ""))
        bw, bd = PROP_BOX[kind]
        if kind in ("tree", "pine", "pole"):
            self.solid(x, z, bw + 0.6, bd + 0.6, yaw)
        else:
            self.solid(x, z, bw * s, bd * s, yaw)

    def road(self, x1, z1, x2, z2, w=7, mat=None):
        self.add(f"road {x1} {z1} {x2} {z2} w={w}" + (f" mat={mat}" if mat else ""))

    def water(self, x, z, w, d, y=-0.6):
        self.add(f"water {x} {z} {w} {d} y={y}")

    def ground(self, x, z, w, d, mat=None, y=0):
        self.add(f"ground {x} {z} {w} {d}" + (f" mat={mat}" if mat else "") + (f" y={y}" if y else ""))

    def ramp(self, x1, z1, y1, x2, z2, y2, w=3, mat=None):
        self.add(f"ramp {x1} {y1} {z1} {x2} {y2} {z2} w={w}" + (f" mat={mat}" if mat else ""))

    def lamp(self, x, z, y=5, color="#ffcf8a", range=16, intensity=1.8):
        x, z = self.clear(x, z, 0.6)
        self.add(f"light {x} {y} {z} range={range} color={color} intensity={intensity}")
        self.solid(x, z, 0.4, 0.4)

    def scatter(self, kind, n, x0, z0, x1, z1, margin=1.5, s=1):
        placed = 0
        for _ in range(n * 30):
            if placed >= n:
                break
            x, z = self.rng.uniform(x0, x1), self.rng.uniform(z0, z1)
            if self.free(x, z, margin):
                self.prop(kind, x, z, yaw=self.rng.randrange(0, 360, 15))
                placed += 1

    # --- people
    def start(self, x, z, yaw=0, y=None):
        if y is None:
            x, z = self.clear(x, z, 1.5)
        self.player = (x, z)
        self.add(f"player {x} {z} yaw={yaw}" if y is None else f"player {x} {y} {z} yaw={yaw}")

    # AI fields every rifleman and hunter of the level gets unless it sets its own: the
    # ladder's later soldiers are quicker on the trigger (set per mission by main()).
    veteran = {}

    def npc(self, templ, x, z, y=None, yaw=0, flags="", ally=False, **fields):
        if not ally and templ in ("Rifleman", "Hunter"):
            fields = {**self.veteran, **fields}
        if y is None:
            x, z = self.clear(x, z, 1.2)
        pos = f"{x} {z}" if y is None else f"{x} {y} {z}"
        opts = " ".join(f"{k}={v}" for k, v in fields.items())
        self.add(f"npc {templ} {pos} yaw={yaw} {flags} {opts}".rstrip())
        if not ally and templ != "Ally":
            self.hostiles += 1
            if y is None:
                self.hostile_spots.append((x, z))

    def guard(self, x, z, yaw=0, templ="Rifleman", **kw):
        self.npc(templ, x, z, yaw=yaw, flags="watch", **kw)

    def route(self, name, pts, soldiers=1, templ="Rifleman", flags="", y=None, **kw):
        fixed = [self.clear(x, z, 1.2) for x, z in pts] if y is None else pts
        self.groups.add(name)
        self.add(f"waypoints {name} " + "  ".join(f"{x} {z}" for x, z in fixed) + (f" y={y}" if y is not None else ""))
        for i in range(soldiers):
            k = (i * max(1, len(fixed) // soldiers)) % len(fixed)
            x, z = fixed[k]
            extra = {"from": k + 1} if k else {}
            extra.update(kw)
            self.npc(templ, x, z, y=y, flags=flags, patrol=name, **extra)

    def hunter(self, x, z, templ="Hunter"):
        self.npc(templ, x, z, flags="hunt")

    def sniper(self, x, z, y=None, yaw=0):
        self.npc("Sniper", x, z, y=y, yaw=yaw, flags="watch")

    def ally(self, x, z, yaw=0):
        self.allies = getattr(self, "allies", []) + [f"Ally{len(getattr(self, 'allies', [])) + 1}"]
        self.npc("Ally", x, z, yaw=yaw, flags="orders", ally=True, name=self.allies[-1])

    def advance(self, x, z, w, d, rally):
        """The squad moves up to the rally point when the player walks into the box."""
        rx, rz = self.clear(*rally, 1.5)
        self.add(f"point Rally {rx} {rz}")
        self.add(f"trigger Advance {x} {z} {w} {d} npcs={','.join(self.allies)} destination=Rally leadPlayer=true")

    def reinforcements(self, x, z, count, templ="Hunter", every=14):
        """Hunters that keep coming from an edge of the map, a few at a time."""
        x, z = self.clear(x, z, 1.5)
        self.add(f"spawner Reinforcements{x:+.0f}{z:+.0f} {templ} {x} {z} hunt totalToSpawn={count} "
                 f"maxAlive=2 spawnInterval={every}")

    def supplies(self, count):
        """Ammunition crates on the way in, between the start and where the soldiers hold."""
        if count <= 0 or not self.hostile_spots or not self.player:
            return
        sx, sz = self.player
        hx = sum(x for x, _ in self.hostile_spots) / len(self.hostile_spots)
        hz = sum(z for _, z in self.hostile_spots) / len(self.hostile_spots)
        self.comment("ammunition crates on the way in")
        for f in ((0.35,) if count == 1 else (0.3, 0.62))[:count]:
            x, z = self.clear(round(sx + (hx - sx) * f, 1) + 0.0, round(sz + (hz - sz) * f, 1) + 0.0, 1.5)
            self.prop("supply", x, z, yaw=int(math.degrees(math.atan2(hx - sx, hz - sz))) % 360 // 15 * 15)

    def view(self, x, y, z, pitch, yaw):
        self.add(f"view {x} {y} {z} {pitch} {yaw}")

    def write(self, kind, index, enemies_needed):
        if self.hostiles < enemies_needed:
            raise SystemExit(f"{self.name}: {self.hostiles} soldiers for a mission of {enemies_needed}")
        path = os.path.join(OUT, self.name + ".lvl")
        head = [f"# {self.title}: written by tools/make_levels.py; {self.hostiles} hostile soldiers"]
        with open(path, "w") as f:
            f.write("\n".join(head + self.lines) + "\n")
        px, pz = self.player
        root = {"name": kind + ("" if index is None else str(index + 1).rjust(2, "0")), "active": False,
                "components": [{"type": "LevelLoader", "fields": {"level": "levels/" + self.name + ".lvl"}}],
                "children": [{"name": "PlayerStart", "position": [px, 0, pz]}] + self.authored}
        with open(os.path.join(OUT, self.name + ".json"), "w") as f:
            json.dump(root, f, indent=2)
            f.write("\n")


from levels_assault import assault_levels, veteran  # noqa: E402
from levels_sniper import sniper_levels, arena  # noqa: E402


def main():
    os.makedirs(OUT, exist_ok=True)
    ladder = table("gamesMission")
    for i, make in enumerate(assault_levels()):
        Level.veteran = veteran(i)
        lvl = make(Level, ladder[i])
        # The longer missions outlast what the player carries in: crates on the way restock it.
        need = ladder[i]["NoofEnemy"]
        lvl.supplies(0 if need < SUPPLY_FROM else 1 if need < TWO_SUPPLIES_FROM else 2)
        lvl.write("Assault", i, ladder[i]["NoofEnemy"])
    Level.veteran = {}
    sniper = table("SniperMission")
    for i, make in enumerate(sniper_levels()):
        lvl = make(Level, sniper[i])
        lvl.write("Sniper", i, sniper[i]["NoofEnemy"])
    arena(Level).write("Arena", None, 0)


if __name__ == "__main__":
    main()
