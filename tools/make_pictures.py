#!/usr/bin/env python3
"""Draws the game's small pictures (the HUD icons of the first level's
objects, the hint pointer and the cash coin) as PNG files, 128 x 128 RGBA,
next to their sprite assets in the content folder.

Each picture is a few plain shapes filled with 4 x 4 supersampling for soft
edges, made from fixed numbers, so running this again writes the same
bytes. Only Python's standard library is used.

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


def gear_inside(x, y, cx, cy):
    """A cog of eight teeth."""
    a = math.atan2(y - cy, x - cx)
    d = math.hypot(x - cx, y - cy)
    tooth = math.cos(a * 8) > 0.2
    return d <= (56 if tooth else 44)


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
    "coin": [
        (ellipse(64, 64, 58, 58), (200, 140, 20, 255)),              # rim
        (ellipse(64, 64, 48, 48), (250, 200, 50, 255)),              # face
        (box(58, 30, 70, 98), (200, 140, 20, 255)),                  # the bar of the $
        (ring(64, 52, 20, 11), (200, 140, 20, 255)),                 # its upper curve
        (ring(64, 76, 20, 11), (200, 140, 20, 255)),                 # its lower curve
        (box(66, 40, 90, 54), (250, 200, 50, 255)),                  # open the upper curve on the right
        (box(38, 74, 62, 88), (250, 200, 50, 255)),                  # and the lower on the left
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
    "gear": [
        (lambda x, y: gear_inside(x, y, 64, 64) and math.hypot(x - 64, y - 64) > 16, (240, 240, 245, 255)),
    ],
    "sound": [
        (ellipse(64, 64, 60, 60), (60, 150, 230, 255)),              # button
        (box(30, 50, 50, 78), (255, 255, 255, 255)),                 # speaker
        (triangle((46, 64), (74, 34), (74, 94)), (255, 255, 255, 255)),
        (lambda x, y: 84 <= x and 14 ** 2 <= (x - 72) ** 2 + (y - 64) ** 2 <= 20 ** 2, (255, 255, 255, 255)),  # waves
        (lambda x, y: 88 <= x and 28 ** 2 <= (x - 72) ** 2 + (y - 64) ** 2 <= 34 ** 2, (255, 255, 255, 255)),
    ],
    "vibration": [
        (ellipse(64, 64, 60, 60), (60, 150, 230, 255)),              # button
        (box(48, 30, 80, 98), (255, 255, 255, 255)),                 # phone
        (box(53, 38, 75, 84), (60, 150, 230, 255)),                  # its screen
        (box(30, 44, 36, 84), (255, 255, 255, 255)),                 # shakes
        (box(92, 44, 98, 84), (255, 255, 255, 255)),
        (box(18, 52, 24, 76), (255, 255, 255, 255)),
        (box(104, 52, 110, 76), (255, 255, 255, 255)),
    ],
    "hint": [
        (ring(52, 52, 40, 30), (255, 220, 60, 255)),                 # glass rim
        (ellipse(52, 52, 30, 30), (255, 255, 255, 90)),              # glass
        (lambda x, y: abs((x - y)) <= 9 and 80 <= x <= 120 and 80 <= y <= 120, (255, 220, 60, 255)),  # handle
    ],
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


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder the PNG files go to")
    parser.add_argument("names", nargs="+", help="pictures to draw: " + ", ".join(PICTURES))
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in PICTURES]
    if unknown:
        print("make_pictures: no picture is named " + ", ".join(unknown), file=sys.stderr)
        return 2
    os.makedirs(args.out, exist_ok=True)
    for name in args.names:
        data = png(render(PICTURES[name]))
        target = os.path.join(args.out, name + ".png")
        with open(target + ".part", "wb") as f:
            f.write(data)
        os.replace(target + ".part", target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
