#!/usr/bin/env python3
"""Draws the game's small pictures as PNG files, 128 x 128 RGBA (or the size
a picture names), for the sprite assets in the content folder: the HUD icons
of the first level's objects, the hint pointer, the UI icons (white on
transparent, so an image's colour tints them) and the UI theme's rounded
panels and buttons (white, tinted too, cut into nine parts by their sprites'
slice borders).

The object pictures are a few plain shapes filled with 4 x 4 supersampling;
the UI pictures are signed distance shapes, each pixel covered by how far
inside the outline it lies (soft edges without supersampling, and soft
shadows for free). All from fixed numbers, so running this again writes the
same bytes. Only Python's standard library is used.

    python3 tools/make_pictures.py --out build/default/content-gen/resources/Icons teacup duck hint coin
"""
import argparse
import math
import os
import struct
import sys
import zlib

SIZE = 128
SAMPLES = 4


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out ** 2


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def trapezoid(top_y, bottom_y, top_half, bottom_half, cx):
    def inside(x, y):
        if not top_y <= y <= bottom_y:
            return False
        t = (y - top_y) / (bottom_y - top_y)
        half = top_half + (bottom_half - top_half) * t
        return abs(x - cx) <= half
    return inside


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    def inside(x, y):
        d1, d2, d3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return inside


def star_inside(x, y, cx, cy, r_out, r_in):
    """A five-pointed star, one point up."""
    a = math.atan2(x - cx, cy - y)
    d = math.hypot(x - cx, y - cy)
    sector = (2 * math.pi) / 5
    t = abs(((a % sector) + sector) % sector - sector / 2) / (sector / 2)  # 1 at a point, 0 between
    # Straight edges between a point and the next notch.
    edge = r_in + (r_out - r_in) * t
    return d <= edge * (1 - 0.18 * t * (1 - t))


# name: shapes painted in order, each (test, (r, g, b, a)); y grows downward.
PICTURES = {
    "teacup": [
        (ellipse(64, 104, 52, 12), (200, 200, 210, 255)),            # saucer
        (ring(96, 62, 20, 11), (245, 245, 250, 255)),                # handle
        (trapezoid(34, 100, 40, 28, 58), (250, 250, 252, 255)),      # cup
        (ellipse(58, 36, 40, 9), (190, 140, 90, 255)),               # tea
        (box(24, 56, 92, 64), (120, 170, 220, 255)),                 # band
    ],
    "duck": [
        (ellipse(60, 84, 46, 30), (250, 210, 40, 255)),              # body
        (ellipse(84, 44, 24, 22), (250, 210, 40, 255)),              # head
        (triangle((104, 44), (126, 52), (104, 58)), (245, 130, 30, 255)),  # beak
        (ellipse(90, 38, 5, 5), (30, 30, 30, 255)),                  # eye
        (ellipse(48, 80, 22, 12), (235, 185, 30, 255)),              # wing
    ],
    "star": [
        (lambda x, y: star_inside(x, y, 64, 68, 60, 25), (255, 205, 40, 255)),
    ],
    "lock": [
        (ring(64, 50, 32, 20), (120, 125, 135, 255)),                # shackle
        (box(24, 56, 104, 116), (245, 180, 40, 255)),                # body
        (ellipse(64, 80, 9, 9), (90, 60, 20, 255)),                  # keyhole
        (box(60, 82, 68, 100), (90, 60, 20, 255)),
    ],
    "hint": [
        (ring(52, 52, 40, 30), (255, 220, 60, 255)),                 # glass rim
        (ellipse(52, 52, 30, 30), (255, 255, 255, 90)),              # glass
        (lambda x, y: abs((x - y)) <= 9 and 80 <= x <= 120 and 80 <= y <= 120, (255, 220, 60, 255)),  # handle
    ],
}


# Signed distance shapes for the UI: each takes a point (x, y grow right and
# down, in pixels) and gives its distance to the outline, negative inside.

def d_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def d_round_box(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def d_capsule(ax, ay, bx, by, r):
    """A segment from a to b, r thick on each side, round ends."""
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def d_polygon(points, r=0.0):
    """A convex or concave polygon, its corners rounded by r."""
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return (-best if inside else best) - r
    return d


def d_arc(cx, cy, radius, thickness, start, end):
    """A ring's part from angle `start` to `end` (degrees, clockwise from +x as y grows down), round ends."""
    a0, a1 = math.radians(start), math.radians(end)
    ends = [(cx + radius * math.cos(a), cy + radius * math.sin(a)) for a in (a0, a1)]
    def d(x, y):
        a = math.atan2(y - cy, x - cx) % (2 * math.pi)
        lo, hi = a0 % (2 * math.pi), a0 % (2 * math.pi) + (a1 - a0)
        if lo <= a <= hi or lo <= a + 2 * math.pi <= hi:
            return abs(math.hypot(x - cx, y - cy) - radius) - thickness
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - thickness
    return d


def d_gear(cx, cy, r_out, r_in, hole, teeth):
    def d(x, y):
        a = math.atan2(y - cy, x - cx)
        wave = max(-1.0, min(1.0, 2.6 * math.cos(a * teeth)))  # flat-topped teeth
        rim = r_in + (r_out - r_in) * (wave * 0.5 + 0.5)
        dist = math.hypot(x - cx, y - cy)
        return max(dist - rim, hole - dist)
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, *holes):
    return lambda x, y: max([shape(x, y)] + [-h(x, y) for h in holes])


def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


def render_layers(size, layers):
    """Layers painted in order over transparency, each (shape, (r, g, b, a)) for a
    crisp shape or (shape, (r, g, b, a), blur) for a soft one (a shadow)."""
    w, h = size
    rows = []
    for py in range(h):
        row = bytearray([0])
        for px in range(w):
            x, y = px + 0.5, py + 0.5
            r = g = b = a = 0.0
            for layer in layers:
                shape, c = layer[0], layer[1]
                d = shape(x, y)
                if len(layer) > 2:
                    t = max(0.0, min(1.0, 0.5 - d / layer[2]))
                    k = t * t * (3 - 2 * t)
                else:
                    k = coverage(d)
                la = k * c[3] / 255.0
                if la <= 0:
                    continue
                out = la + a * (1 - la)
                r = (c[0] * la + r * a * (1 - la)) / out
                g = (c[1] * la + g * a * (1 - la)) / out
                b = (c[2] * la + b * a * (1 - la)) / out
                a = out
            row += bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))
        rows.append(bytes(row))
    return b"".join(rows)


WHITE = (255, 255, 255, 255)
SHADE = (196, 196, 196, 255)   # tinted, a darker shade of the image's colour
SHADOW = (20, 24, 40, 110)


def speaker():
    return d_polygon([(22, 50), (40, 50), (64, 28), (64, 100), (40, 78), (22, 78)], 4)


def phone():
    return cut(d_round_box(42, 22, 86, 106, 10), d_round_box(50, 32, 78, 88, 3))


# UI pictures: name -> (size, layers). The panels' and buttons' slice borders
# are in their sprite assets (content/resources/UI/*.json): they must cover
# the corners drawn here.
UI_PICTURES = {
    # A card of radius 44 over its soft shadow, which falls 8 px down; the
    # card fills 16..144 across and 12..140 down, the rest is shadow.
    "panel": ((160, 160), [
        (d_round_box(16, 20, 144, 148, 44), SHADOW, 18),
        (d_round_box(16, 12, 144, 140, 44), WHITE),
    ]),
    # A button's face over a darker lip at its bottom edge, and a faint shadow.
    "button": ((128, 128), [
        (d_round_box(4, 10, 124, 126, 34), (20, 24, 40, 70), 6),
        (d_round_box(4, 8, 124, 122, 34), SHADE),
        (d_round_box(4, 2, 124, 112, 34), WHITE),
    ]),
    # A pill's round end: a circle, sliced through its middle.
    "pill": ((128, 128), [
        (d_circle(64, 64, 62), WHITE),
    ]),
    # White icons, 128 x 128, drawn inside a margin of about 16 px.
    "pause": ((128, 128), [(union(d_round_box(34, 26, 56, 102, 8), d_round_box(72, 26, 94, 102, 8)), WHITE)]),
    "play": ((128, 128), [(d_polygon([(40, 24), (104, 64), (40, 104)], 8), WHITE)]),
    "back": ((128, 128), [(d_polygon([(88, 24), (88, 104), (24, 64)], 8), WHITE)]),
    "next": ((128, 128), [(union(d_capsule(24, 64, 84, 64, 10), d_polygon([(66, 30), (106, 64), (66, 98)], 6)), WHITE)]),
    "home": ((128, 128), [(cut(union(d_polygon([(64, 18), (112, 60), (16, 60)], 5), d_round_box(30, 52, 98, 108, 6)),
                               d_round_box(54, 74, 74, 112, 4)), WHITE)]),
    "restart": ((128, 128), [(union(d_arc(64, 66, 34, 9, -30, 230), d_polygon([(78, 24), (110, 44), (76, 62)], 3)), WHITE)]),
    "gear": ((128, 128), [(d_gear(64, 64, 54, 42, 16, 8), WHITE)]),
    "sound": ((128, 128), [(union(speaker(), d_arc(64, 64, 20, 6, -50, 50), d_arc(64, 64, 38, 6, -50, 50)), WHITE)]),
    "sound_off": ((128, 128), [(union(speaker(), d_capsule(80, 46, 108, 82, 6), d_capsule(80, 82, 108, 46, 6)), WHITE)]),
    "vibration": ((128, 128), [(union(phone(), d_capsule(28, 44, 28, 84, 5), d_capsule(100, 44, 100, 84, 5),
                                      d_capsule(14, 54, 14, 74, 5), d_capsule(114, 54, 114, 74, 5)), WHITE)]),
    "vibration_off": ((128, 128), [(union(cut(phone(), d_capsule(20, 104, 108, 24, 12)),
                                          d_capsule(22, 104, 106, 24, 6)), WHITE)]),
    "bulb": ((128, 128), [(union(cut(d_circle(64, 50, 34), d_circle(54, 42, 8)), d_round_box(48, 76, 80, 94, 4),
                                 d_round_box(52, 98, 76, 104, 3), d_round_box(56, 108, 72, 114, 3)), WHITE)]),
    "video": ((128, 128), [(union(d_round_box(14, 36, 84, 92, 12), d_polygon([(88, 64), (114, 40), (114, 88)], 4)), WHITE)]),
    # The cash coin: a white disc with a grey rim and a grey $ (tinted gold
    # in the scenes, the grey comes out a deeper gold).
    "coin": ((128, 128), [
        (d_circle(64, 64, 58), SHADE),
        (d_circle(64, 64, 48), WHITE),
        (union(d_capsule(64, 30, 64, 98, 5),
               d_arc(64, 52, 14, 6, 150, 360), d_arc(64, 76, 14, 6, -30, 180),
               d_capsule(51, 57, 77, 71, 5.5)), SHADE),
    ]),
}


def render(shapes):
    rows = []
    step = 1.0 / SAMPLES
    for py in range(SIZE):
        row = bytearray([0])  # filter: none
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = px + (sx + 0.5) * step, py + (sy + 0.5) * step
                    colour = (0, 0, 0, 0)
                    for test, c in shapes:
                        if test(x, y):
                            a = c[3] / 255.0
                            base = colour
                            out_a = a + base[3] / 255.0 * (1 - a)
                            if out_a > 0:
                                colour = tuple(
                                    (c[i] * a + base[i] * (base[3] / 255.0) * (1 - a)) / out_a for i in range(3)
                                ) + (out_a * 255.0,)
                    for i in range(4):
                        acc[i] += colour[i] * (colour[3] / 255.0 if i < 3 else 1.0)
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [acc[i] / n / (alpha / 255.0) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(int(round(min(255, max(0, v)))) for v in rgb + [alpha])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels, size=(SIZE, SIZE)):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size[0], size[1], 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder the PNG files go to")
    parser.add_argument("names", nargs="+", help="pictures to draw: " + ", ".join(list(PICTURES) + list(UI_PICTURES)))
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in PICTURES and n not in UI_PICTURES]
    if unknown:
        print("make_pictures: no picture is named " + ", ".join(unknown), file=sys.stderr)
        return 2
    os.makedirs(args.out, exist_ok=True)
    for name in args.names:
        if name in UI_PICTURES:
            size, layers = UI_PICTURES[name]
            data = png(render_layers(size, layers), size)
        else:
            data = png(render(PICTURES[name]))
        target = os.path.join(args.out, name + ".png")
        with open(target + ".part", "wb") as f:
            f.write(data)
        os.replace(target + ".part", target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
