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
    "hint": [
        (ring(52, 52, 40, 30), (255, 220, 60, 255)),                 # glass rim
        (ellipse(52, 52, 30, 30), (255, 255, 255, 90)),              # glass
        (lambda x, y: abs((x - y)) <= 9 and 80 <= x <= 120 and 80 <= y <= 120, (255, 220, 60, 255)),  # handle
    ],
    "coin": [
        (ellipse(64, 64, 58, 58), (200, 140, 20, 255)),              # rim
        (ellipse(64, 64, 48, 48), (250, 200, 50, 255)),              # face
        (ring(64, 64, 40, 34), (225, 165, 30, 255)),                 # inner ring
        (box(58, 40, 70, 88), (225, 165, 30, 255)),                  # mark
        (ellipse(46, 42, 10, 6), (255, 240, 170, 200)),              # shine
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
