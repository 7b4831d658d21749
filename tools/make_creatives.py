#!/usr/bin/env python3
"""Draws the creative images of the promotion server's made-up sister games
(the pictures the game's promotion panel shows) as 128 x 128 PNG files, with
the shapes and the PNG writer of make_pictures.py. They go into the build's
generated content, never into the source tree:

    python3 tools/make_creatives.py --out build/default/generated/promo/wp-content/creatives/images
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_pictures as mp  # noqa: E402

mp.SAMPLES = 2  # flat posters: fewer samples are soft enough

ellipse, ring, box, trapezoid, triangle = mp.ellipse, mp.ring, mp.box, mp.trapezoid, mp.triangle


def backdrop(top, bottom):
    """An opaque backdrop in two bands, with a lighter rim."""
    return [
        (box(0, 0, 128, 128), bottom),
        (box(0, 0, 128, 70), top),
        (lambda x, y: x < 4 or y < 4 or x > 124 or y > 124, (255, 255, 255, 90)),
    ]


def tower(colours):
    shapes = []
    for i, c in enumerate(colours):
        y0 = 100 - i * 22
        shapes.append((box(34 + i * 4, y0, 94 - i * 4, y0 + 18), c))
    shapes.append((ellipse(64, 26, 18, 12), (250, 250, 252, 255)))          # teapot on top
    shapes.append((triangle((80, 24), (100, 14), (82, 32)), (250, 250, 252, 255)))  # spout
    return shapes


def marbles(colours):
    spots = [(40, 88), (64, 96), (88, 86), (52, 64), (76, 62), (64, 40)]
    shapes = [(ellipse(64, 108, 48, 8), (60, 110, 50, 255))]
    for (x, y), c in zip(spots, colours * 2):
        shapes.append((ellipse(x, y, 12, 12), c))
        shapes.append((ellipse(x - 4, y - 4, 3, 3), (255, 255, 255, 200)))
    return shapes


def lanterns(glow):
    shapes = [(box(0, 96, 128, 128), (30, 60, 110, 255))]                 # the bay
    for cx, cy in [(40, 52), (88, 40)]:
        shapes.append((ellipse(cx, cy, 22, 22), glow[:3] + (70,)))
        shapes.append((trapezoid(cy - 14, cy + 14, 8, 12, cx), glow))
        shapes.append((box(cx - 6, cy - 18, cx + 6, cy - 14), (60, 40, 30, 255)))
    shapes.append((ellipse(64, 104, 40, 3), glow[:3] + (140,)))          # the light on the water
    return shapes


CREATIVES = {
    "knickknack_a": backdrop((40, 46, 70, 255), (30, 34, 52, 255))
    + [(ellipse(64, 70, 34, 26), (250, 250, 252, 255)), (ellipse(64, 52, 30, 7), (190, 140, 90, 255))],
    "teapot_tower_a": backdrop((250, 170, 80, 255), (230, 120, 60, 255))
    + tower([(200, 70, 60, 255), (90, 140, 200, 255), (240, 210, 90, 255)]),
    "teapot_tower_b": backdrop((130, 200, 230, 255), (70, 140, 200, 255))
    + tower([(240, 210, 90, 255), (200, 70, 60, 255), (250, 250, 252, 255)]),
    "teapot_tower_c": backdrop((90, 90, 90, 255), (50, 50, 50, 255)) + tower([(120, 120, 120, 255)] * 3),
    "marble_orchard_a": backdrop((150, 210, 120, 255), (90, 170, 80, 255))
    + marbles([(220, 60, 60, 255), (60, 90, 220, 255), (240, 200, 40, 255)]),
    "marble_orchard_b": backdrop((240, 230, 170, 255), (200, 180, 110, 255))
    + marbles([(150, 60, 200, 255), (40, 170, 160, 255), (240, 120, 40, 255)]),
    "marble_orchard_c": backdrop((90, 90, 90, 255), (50, 50, 50, 255)) + marbles([(140, 140, 140, 255)] * 3),
    "lantern_bay_a": backdrop((40, 40, 90, 255), (20, 24, 60, 255)) + lanterns((255, 190, 80, 255)),
    "lantern_bay_b": backdrop((90, 50, 110, 255), (40, 24, 70, 255)) + lanterns((255, 120, 110, 255)),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder the PNG files go to")
    parser.add_argument("names", nargs="*", help="creatives to draw (default: all): " + ", ".join(CREATIVES))
    args = parser.parse_args()
    names = args.names or list(CREATIVES)
    unknown = [n for n in names if n not in CREATIVES]
    if unknown:
        print("make_creatives: no creative is named " + ", ".join(unknown), file=sys.stderr)
        return 2
    os.makedirs(args.out, exist_ok=True)
    for name in names:
        data = mp.png(mp.render(CREATIVES[name]))
        target = os.path.join(args.out, name + ".png")
        with open(target + ".part", "wb") as f:
            f.write(data)
        os.replace(target + ".part", target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
