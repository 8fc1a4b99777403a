#!/usr/bin/env python3
"""Draws the battlefield's surface textures in content/textures/level: ground (sand, grass,
dirt, snow, gravel, pavement), walls (brick, concrete, plaster), facades with windows,
metal, wood, sandbags, rock, foliage, bark, canvas, roofing, water and rails, each with a
normal map beside it (<name>_n.png: the surface's relief in rgb, its crevices' shade in alpha)
taken from the picture's own light and dark. Every picture tiles seamlessly; the level loader
lays them on in world space (see content/levels/materials.json for how many metres one
repeat covers)."""
import math, os, random

from png_file import write_png

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "textures", "level")
N = 256


class Noise:
    """Periodic value noise: tiles over `period` lattice cells."""
    def __init__(self, seed, period):
        r = random.Random(seed)
        self.p = period
        self.v = [[r.random() for _ in range(period)] for _ in range(period)]

    def at(self, x, y):
        p = self.p
        xi, yi = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - xi, y - yi
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = self.v[yi % p][xi % p]; b = self.v[yi % p][(xi + 1) % p]
        c = self.v[(yi + 1) % p][xi % p]; d = self.v[(yi + 1) % p][(xi + 1) % p]
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy


def fbm(seed, octaves=4, base=4):
    layers = [Noise(seed + i, base * 2 ** i) for i in range(octaves)]
    def f(u, v):  # u, v in 0..1
        s, amp, tot = 0.0, 1.0, 0.0
        for i, n in enumerate(layers):
            s += n.at(u * n.p, v * n.p) * amp
            tot += amp
            amp *= 0.5
        return s / tot
    return f


def clamp(x):
    return max(0, min(255, int(x)))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# How deep each surface's relief reads: grooves of mortar and seams deep, snow and water flat.
# Negative: the light parts lie low (pale mortar between dark bricks).
RELIEF = {"brick": -3.0, "stone": 3.2, "sandbag": 2.6, "crate": 2.2, "wood": 2.0, "timber": 2.2, "metal": 2.6,
          "container": 2.4, "concrete": 1.6, "pavement": 1.8, "rock": 2.6, "gravel": 2.4, "bark": 2.8,
          "asphalt": 1.2, "sand": 1.2, "dirt": 1.6, "mud": 1.4, "grass": 1.6, "snow": 0.6, "water": 0.4,
          "plaster": 1.2, "roof": 1.4, "canvas": 1.2, "leaves": 1.8, "needles": 1.8, "rails": 2.2}


def write_normal(name, height):
    """The relief of a tiling height field (0..1, row-major): normals by central differences,
    wrapping at the edges; alpha darkens what lies below its neighbourhood."""
    relief = RELIEF.get(name, 1.5)
    if relief < 0:
        height = [1 - h for h in height]
    k = abs(relief) * N / 64.0
    rows = []
    for y in range(N):
        row = []
        for x in range(N):
            h = height[y * N + x]
            dx = (height[y * N + (x + 1) % N] - height[y * N + (x - 1) % N]) * 0.5 * k
            dy = (height[((y + 1) % N) * N + x] - height[((y - 1) % N) * N + x]) * 0.5 * k
            inv = 1 / math.sqrt(dx * dx + dy * dy + 1)
            around = 0.0
            for ox, oy in ((3, 0), (-3, 0), (0, 3), (0, -3)):
                around += height[((y + oy) % N) * N + (x + ox) % N]
            cavity = max(0.0, around / 4 - h)
            row += [clamp((-dx * inv * 0.5 + 0.5) * 255), clamp((-dy * inv * 0.5 + 0.5) * 255),
                    clamp((inv * 0.5 + 0.5) * 255), clamp(255 * (1 - min(0.6, cavity * 2.5)))]
        rows.append(row)
    write_png(os.path.join(OUT, name + "_n.png"), N, N, rows)


def write(name, pixel):
    rows, height = [], []
    for y in range(N):
        row = []
        v = y / N
        for x in range(N):
            c = pixel(x / N, v, x, y)
            row += [clamp(c[0]), clamp(c[1]), clamp(c[2]), 255]
            height.append((0.3 * c[0] + 0.55 * c[1] + 0.15 * c[2]) / 255)
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), N, N, rows)
    if not name.startswith("facade"):
        # Light and dark stand for high and low, smoothed a little so speckle does not read as pits.
        soft = [0.0] * (N * N)
        for y in range(N):
            for x in range(N):
                soft[y * N + x] = (4 * height[y * N + x] + height[y * N + (x + 1) % N] + height[y * N + (x - 1) % N] +
                                   height[((y + 1) % N) * N + x] + height[((y - 1) % N) * N + x]) / 8
        write_normal(name, soft)


def ground(name, seed, dark, light, speck=0.0, streak=0.0):
    n = fbm(seed, 5, 4)
    g = Noise(seed + 99, 64)
    def px(u, v, x, y):
        t = n(u, v)
        c = mix(dark, light, min(1, max(0, (t - 0.25) * 1.8)))
        k = g.at(u * 64, v * 64)
        c = tuple(ch * (0.9 + 0.2 * k) for ch in c)
        if speck and (((x * 73856093) ^ (y * 19349663) ^ (x * y * 83492791)) % 97) < speck * 97:
            c = tuple(ch * 0.7 for ch in c)
        if streak:
            s = 0.5 + 0.5 * math.sin((u + n(u, v) * 0.3) * math.pi * 2 * 8)
            c = tuple(ch * (1 - streak * s * 0.15) for ch in c)
        return c
    write(name, px)


def bricks(name, seed, brick, mortar, rows=8, cols=4):
    n = fbm(seed, 3, 8)
    r = random.Random(seed)
    tones = [[0.8 + 0.35 * r.random() for _ in range(cols * 2)] for _ in range(rows)]
    def px(u, v, x, y):
        row = int(v * rows)
        off = 0.5 if row % 2 else 0.0
        cu = (u * cols + off) % cols
        col = int(cu)
        fu, fv = cu - col, v * rows - row
        if fu < 0.05 or fv < 0.09:
            return tuple(m * (0.85 + 0.3 * n(u, v)) for m in mortar)
        t = tones[row][col % len(tones[row])] * (0.85 + 0.3 * n(u, v))
        return tuple(b * t for b in brick)
    write(name, px)


def panels(name, seed, base, seam, nx=2, ny=2, stains=0.25):
    n = fbm(seed, 5, 4)
    def px(u, v, x, y):
        fu, fv = (u * nx) % 1, (v * ny) % 1
        t = 0.85 + 0.3 * n(u, v)
        # rain streaks down from the seams
        t -= stains * max(0, n(u * 3, 0.1) - 0.55) * (1 - fv)
        c = tuple(b * t for b in base)
        if fu < 0.012 or fv < 0.012:
            c = seam
        return c
    write(name, px)


def facade(name, seed, wall, glass, frame, lit=None):
    """One storey and one bay (3 m by 3 m) with a window in it."""
    n = fbm(seed, 4, 4)
    r = random.Random(seed)
    def px(u, v, x, y):
        t = 0.88 + 0.24 * n(u, v)
        c = tuple(w * t for w in wall)
        if 0.22 < u < 0.78 and 0.22 < v < 0.72:
            if u < 0.26 or u > 0.74 or v < 0.26 or v > 0.68 or abs(u - 0.5) < 0.015 or abs(v - 0.47) < 0.012:
                return frame
            g = glass
            sky = (v - 0.26) / 0.42
            g = mix(glass, tuple(min(255, ch * 1.6) for ch in glass), (1 - sky) * 0.6)
            if lit:
                g = lit
            return g
        if 0.72 <= v < 0.76 and 0.18 < u < 0.82:  # sill
            return tuple(w * 0.75 for w in wall)
        if v > 0.96:  # floor band
            return tuple(w * 0.82 for w in wall)
        return c
    write(name, px)


def corrugated(name, seed, base, ribs=12):
    n = fbm(seed, 4, 4)
    def px(u, v, x, y):
        s = 0.5 + 0.5 * math.sin(u * math.pi * 2 * ribs)
        t = (0.7 + 0.35 * s) * (0.85 + 0.3 * n(u, v))
        rust = max(0, n(u * 2, v * 2) - 0.62) * 2
        c = tuple(b * t for b in base)
        return mix(c, (120, 62, 30), min(1, rust))
    write(name, px)


def planks(name, seed, wood, count=4, framed=False):
    n = fbm(seed, 4, 4)
    grain = Noise(seed + 5, 32)
    def px(u, v, x, y):
        k = int(v * count)
        fv = v * count - k
        t = 0.8 + 0.3 * grain.at(u * 4 + k * 7.3, v * 32) * (0.6 + 0.4 * n(u, v))
        t *= 0.92 + 0.12 * ((k * 37) % 5) / 5
        if fv < 0.06:
            t *= 0.45
        if framed and (u < 0.08 or u > 0.92 or v < 0.08 or v > 0.92 or abs(u - v) < 0.05):
            t *= 0.78
        return tuple(w * t for w in wood)
    write(name, px)


def sandbags(name, seed):
    n = fbm(seed, 4, 8)
    def px(u, v, x, y):
        row = int(v * 4)
        cu = (u * 3 + (0.5 if row % 2 else 0)) % 1
        fv = v * 4 - row
        bulge = math.sin(cu * math.pi) * math.sin(fv * math.pi)
        t = (0.55 + 0.5 * bulge ** 0.5) * (0.85 + 0.25 * n(u, v))
        return tuple(c * t for c in (196, 176, 128))
    write(name, px)


def foliage(name, seed, dark, light):
    n = fbm(seed, 5, 8)
    def px(u, v, x, y):
        t = n(u, v)
        c = mix(dark, light, max(0, min(1, (t - 0.3) * 2.2)))
        if (x * 31 + y * 17) % 13 == 0:
            c = tuple(ch * 1.15 for ch in c)
        return c
    write(name, px)


def bark(name, seed):
    n = fbm(seed, 4, 4)
    s = Noise(seed + 1, 16)
    def px(u, v, x, y):
        t = 0.6 + 0.5 * s.at(u * 16, v * 2) * (0.7 + 0.3 * n(u, v))
        return tuple(c * t for c in (104, 78, 56))
    write(name, px)


def rails(name, seed):
    gravel = fbm(seed, 5, 8)
    def px(u, v, x, y):
        g = 0.6 + 0.5 * gravel(u, v)
        c = tuple(ch * g for ch in (118, 112, 104))
        fv = (v * 2) % 1
        if 0.12 < u < 0.88 and fv < 0.22:  # sleepers across
            c = tuple(ch * (0.8 + 0.2 * gravel(u * 2, v)) for ch in (86, 62, 44))
        for r in (0.3, 0.7):  # the rails along
            if abs(u - r) < 0.018:
                c = (150, 150, 156) if abs(u - r) < 0.008 else (70, 62, 58)
        return c
    write(name, px)


def main():
    os.makedirs(OUT, exist_ok=True)
    ground("sand", 1, (176, 146, 102), (222, 196, 150), streak=1.0)
    ground("grass", 2, (62, 88, 38), (118, 140, 66), speck=0.04)
    ground("dirt", 3, (96, 74, 52), (150, 122, 88), speck=0.05)
    ground("snow", 4, (200, 208, 222), (246, 248, 252))
    ground("gravel", 5, (96, 94, 90), (164, 160, 152), speck=0.2)
    ground("asphalt", 6, (44, 46, 50), (78, 80, 84), speck=0.12)
    ground("rock", 7, (92, 90, 86), (156, 152, 144))
    ground("water", 8, (26, 58, 78), (52, 96, 118), streak=1.0)
    ground("mud", 9, (70, 58, 44), (110, 92, 68), speck=0.03)
    panels("pavement", 10, (150, 148, 142), (96, 94, 90), 2, 2, 0.1)
    panels("concrete", 11, (162, 160, 154), (110, 108, 104), 1, 2)
    panels("roof", 12, (70, 66, 62), (52, 50, 48), 1, 1, 0.0)
    bricks("brick", 13, (150, 72, 52), (186, 180, 168))
    bricks("stone", 14, (140, 134, 122), (96, 92, 86), rows=5, cols=3)
    ground("plaster", 15, (186, 168, 136), (222, 206, 176))
    facade("facade_plaster", 16, (214, 196, 160), (44, 60, 76), (230, 226, 214))
    facade("facade_brick", 17, (150, 78, 58), (40, 54, 70), (210, 204, 190))
    facade("facade_concrete", 18, (156, 156, 152), (38, 50, 62), (90, 92, 96))
    facade("facade_night", 19, (120, 116, 110), (30, 34, 44), (70, 70, 72))
    facade("facade_lit", 20, (120, 116, 110), (30, 34, 44), (70, 70, 72), lit=(255, 204, 120))
    corrugated("metal", 21, (150, 154, 158))
    corrugated("container", 22, (220, 220, 220), ribs=16)
    planks("wood", 23, (156, 116, 74))
    planks("crate", 24, (170, 128, 78), framed=True)
    planks("timber", 25, (120, 90, 60), count=8)
    sandbags("sandbag", 26)
    foliage("leaves", 27, (40, 70, 30), (96, 130, 52))
    foliage("needles", 28, (24, 50, 32), (56, 92, 52))
    bark("bark", 29)
    ground("canvas", 30, (96, 100, 64), (126, 130, 86), speck=0.02)
    rails("rails", 31)


if __name__ == "__main__":
    main()
