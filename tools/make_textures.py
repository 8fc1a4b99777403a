#!/usr/bin/env python3
"""Draws the UI sprites in content/textures: rounded panels and buttons (sliced with a
border), a round knob, a check mark and a soft shadow. White, so widgets tint them."""
import math, os

from png_file import write_png

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "textures")


def png(path, w, h, pixel):
    write_png(path, w, h, (bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h)))


def coverage(d):
    # Signed distance (negative inside) to alpha, one pixel of anti-aliasing.
    return max(0.0, min(1.0, 0.5 - d))


def rounded(size, radius, shade=False):
    def px(x, y):
        cx = min(max(x + 0.5, radius), size - radius)
        cy = min(max(y + 0.5, radius), size - radius)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius
        a = coverage(d)
        v = 255
        if shade:  # a faint top-to-bottom sheen for buttons
            v = int(255 - 40 * (y / size))
        return (v, v, v, int(a * 255))
    return px


def circle(size):
    r = size / 2 - 1
    return lambda x, y: (255, 255, 255, int(coverage(math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) - r) * 255))


def check(size):
    pts = [(0.2, 0.55), (0.42, 0.76), (0.8, 0.28)]
    def seg(px, py, a, b):
        ax, ay, bx, by = a[0] * size, a[1] * size, b[0] * size, b[1] * size
        t = max(0, min(1, ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
        return math.hypot(px - (ax + t * (bx - ax)), py - (ay + t * (by - ay)))
    def px(x, y):
        d = min(seg(x + 0.5, y + 0.5, pts[0], pts[1]), seg(x + 0.5, y + 0.5, pts[1], pts[2])) - size * 0.07
        return (255, 255, 255, int(coverage(d) * 255))
    return px


def shadow(size, radius):
    def px(x, y):
        cx = min(max(x + 0.5, radius * 2), size - radius * 2)
        cy = min(max(y + 0.5, radius * 2), size - radius * 2)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        a = max(0.0, 1 - d / (radius * 2)) ** 2
        return (0, 0, 0, int(a * 160))
    return px


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "panel.png"), 64, 64, rounded(64, 16))            # border 20
    png(os.path.join(OUT, "button.png"), 64, 64, rounded(64, 14, True))     # border 18
    png(os.path.join(OUT, "knob.png"), 64, 64, circle(64))
    png(os.path.join(OUT, "check.png"), 64, 64, check(64))
    png(os.path.join(OUT, "shadow.png"), 64, 64, shadow(64, 12))           # border 28
    png(os.path.join(OUT, "white.png"), 4, 4, lambda x, y: (255, 255, 255, 255))
