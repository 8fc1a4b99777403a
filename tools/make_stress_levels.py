#!/usr/bin/env python3
"""Writes the stress levels the benchmarks load: one walled yard, the same at every size,
with 10, 50 or 200 hostile soldiers patrolling rings of four waypoints among cover and a
few buildings. Not part of any ladder; bench/stress_bench.cpp plays them under the bot.

    tools/make_stress_levels.py      (re)writes content/levels/stress/*.lvl
"""
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "levels", "stress")
SIZE = 200
HALF = SIZE // 2


def level(n):
    rng = random.Random(20261224)  # the same yard for every count: only the soldiers differ
    lines = [
        f"# Stress yard: written by tools/make_stress_levels.py; {n} hostile soldiers",
        f'title "Stress Yard {n}"',
        "sky day",
        "materials ground=gravel wall=concrete building=facade_concrete roof=roof cover=cover road=asphalt",
        f"size {SIZE} {SIZE}",
        "",
        "# the yard's wall, a road in from the south, buildings in a loose grid",
    ]
    edge = HALF - 6
    for a, b, c, d in ((-edge, -edge, -4, -edge), (4, -edge, edge, -edge), (-edge, edge, edge, edge),
                       (-edge, -edge, -edge, edge), (edge, -edge, edge, edge)):
        lines.append(f"wall {a:.1f} {b:.1f} {c:.1f} {d:.1f} h=3.5 t=0.4")
    lines.append(f"road 0 {-HALF + 1} 0 {-edge} w=8")
    blocks = []  # (x, z, w, d) of what a soldier may not stand in

    def clear(x, z, margin=1.5):
        return all(abs(x - bx) > bw / 2 + margin or abs(z - bz) > bd / 2 + margin for bx, bz, bw, bd in blocks)

    for gx in (-60, -20, 20, 60):
        for gz in (-40, 0, 40, 75):
            if rng.random() < 0.55:
                w, d, h = rng.choice((10, 12, 16)), rng.choice((8, 10, 12)), rng.choice((4, 6, 8))
                bx, bz = round(gx + rng.uniform(-5, 5), 1), round(gz + rng.uniform(-5, 5), 1)
                blocks.append((bx, bz, w, d))
                lines.append(f"building {bx:.1f} {bz:.1f} {w} {d} {h}")
    lines.append("")
    lines.append("# cover to fight from")
    for _ in range(60):
        x, z = round(rng.uniform(-edge + 4, edge - 4), 1), round(rng.uniform(-edge + 10, edge - 4), 1)
        if clear(x, z):
            blocks.append((x, z, 2.6, 2.6))  # either way round
            lines.append(f"cover {x:.1f} {z:.1f} 2.6 0.9 low")
    for _ in range(30):
        x, z = round(rng.uniform(-edge + 4, edge - 4), 1), round(rng.uniform(-edge + 10, edge - 4), 1)
        if clear(x, z):
            blocks.append((x, z, 1.6, 1.6))
            lines.append(f"crate {x:.1f} {z:.1f} yaw={rng.choice((0, 45, 90, 135))}")
    lines.append("")
    lines.append(f"player 0 {-edge + 4} yaw=0")
    # Rings of four waypoints spread over the yard, four soldiers a ring; every fifth soldier
    # stands watch so sight and turning are exercised as much as walking.
    rings = (n + 3) // 4
    placed = 0
    for r in range(rings):
        while True:
            cx = rng.uniform(-edge + 14, edge - 14)
            cz = rng.uniform(-edge + 30, edge - 14)
            s = rng.uniform(6, 12)
            corners = [(round(cx - s, 1), round(cz - s, 1)), (round(cx + s, 1), round(cz - s, 1)),
                       (round(cx + s, 1), round(cz + s, 1)), (round(cx - s, 1), round(cz + s, 1))]
            if all(clear(x, z) for x, z in corners):
                break
        name = f"ring{r + 1}"
        lines.append("waypoints " + name + " " + "  ".join(f"{x:.1f} {z:.1f}" for x, z in corners))
        for k in range(4):
            if placed == n:
                break
            x, z = corners[k]
            kind = "Heavy" if placed % 7 == 6 else "Rifleman"
            if placed % 5 == 4:
                lines.append(f"npc {kind} {x:.1f} {z:.1f} yaw={rng.choice((0, 90, 180, 270))} watch")
            else:
                lines.append(f"npc {kind} {x:.1f} {z:.1f} yaw=0  patrol={name}" + (f" from={k + 1}" if k else ""))
            placed += 1
    return "\n".join(lines) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    for n in (10, 50, 200):
        with open(os.path.join(OUT, f"stress{n:03d}.lvl"), "w") as f:
            f.write(level(n))


if __name__ == "__main__":
    main()
