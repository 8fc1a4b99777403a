#!/usr/bin/env python3
"""Draws the fight's effect sprites in content/textures/effects: a soft glow (flashes,
sparks, tracers, fireballs; drawn adding light), a smoke puff (dust, smoke, hit puffs),
a muzzle-flash star, and a bullet hole (marks on walls). White or grey, so each use tints them.

    python3 tools/make_effects.py

Deterministic output, so re-running leaves git clean."""
import math
import os
import random

from png_file import write_png

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "textures", "effects")


def png(path, w, h, pixel):
    write_png(path, w, h, (bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h)))


def clamp(v):
    return max(0, min(255, int(v)))


def noise_field(size, seed, cells):
    """Smooth value noise over a size x size grid, wrapping."""
    rnd = random.Random(seed)
    g = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def at(x, y):
        fx, fy = x / size * cells, y / size * cells
        x0, y0 = int(fx) % cells, int(fy) % cells
        x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
        tx, ty = fx - int(fx), fy - int(fy)
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        a = g[y0][x0] + (g[y0][x1] - g[y0][x0]) * tx
        b = g[y1][x0] + (g[y1][x1] - g[y1][x0]) * tx
        return a + (b - a) * ty
    return at


def glow(size=64):
    c = size / 2

    def px(x, y):
        r = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
        a = max(0.0, 1 - r) ** 2.2
        core = max(0.0, 1 - r * 2.5) ** 2
        v = 255 * min(1.0, 0.75 + core)
        return (clamp(v), clamp(v), clamp(v), clamp(255 * min(1.0, a + core)))
    return px


def puff(size=64):
    c = size / 2
    n1, n2 = noise_field(size, 11, 6), noise_field(size, 23, 12)

    def px(x, y):
        r = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
        n = 0.65 * n1(x, y) + 0.35 * n2(x, y)
        a = max(0.0, 1 - r * (0.8 + 0.5 * n)) ** 1.5
        v = 200 + 55 * n
        return (clamp(v), clamp(v), clamp(v), clamp(255 * a * 0.9))
    return px


def star(size=64):
    c = size / 2
    rnd = random.Random(5)
    spikes = [(i * 2 * math.pi / 7 + rnd.uniform(-0.2, 0.2), rnd.uniform(0.6, 1.0)) for i in range(7)]

    def px(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        r = math.hypot(dx, dy) / c
        ang = math.atan2(dy, dx)
        reach = 0.25
        for a, length in spikes:
            d = abs((ang - a + math.pi) % (2 * math.pi) - math.pi)
            reach = max(reach, length * max(0.0, 1 - d / 0.22))
        a = max(0.0, 1 - r / max(reach, 0.01))
        core = max(0.0, 1 - r * 3)
        return (255, clamp(230 + 25 * core), clamp(180 + 75 * core), clamp(255 * min(1.0, a * 1.4 + core)))
    return px


def hole(size=64):
    c = size / 2
    n = noise_field(size, 31, 8)

    def px(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        r = math.hypot(dx, dy) / c
        ragged = 0.25 + 0.08 * n(x, y)
        if r < ragged * 0.55:
            return (8, 7, 6, 255)
        if r < ragged:
            return (28, 25, 22, 245)
        # A scorched, chipped ring that fades out.
        a = max(0.0, 1 - (r - ragged) / (0.75 - ragged)) ** 1.6 * (0.55 + 0.45 * n(x * 2 % size, y * 2 % size))
        return (60, 55, 50, clamp(200 * a))
    return px


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, fn in (("glow", glow), ("puff", puff), ("star", star), ("hole", hole)):
        png(os.path.join(OUT, name + ".png"), 64, 64, fn())


if __name__ == "__main__":
    main()
