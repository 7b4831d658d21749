#!/usr/bin/env python3
"""Puts screenshots side by side into one PNG: a contact sheet for the docs.

    python3 tools/contact_sheet.py --out docs/levels-sheet.png --columns 4 --shrink 2 a.png b.png ...

Every picture is shrunk by the same whole factor (every n-th pixel) and laid
out in rows of `--columns`, left to right, on a dark background with a gap.
Reads and writes 8-bit RGB or RGBA PNGs (what the game's screenshots are),
with nothing beyond Python's standard library.
"""
import argparse
import struct
import sys
import zlib

GAP = 8
BACKGROUND = (40, 40, 46)


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width = 8, [], None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if width is None:
        raise ValueError(f"{path}: no IHDR")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                row[i] = (row[i] + row[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                row[i] = (row[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                row[i] = (row[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b, c = prev[i], prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        prev = row
    # As RGB rows.
    if channels == 4:
        rgb = []
        for row in rows:
            out = bytearray(width * 3)
            out[0::3], out[1::3], out[2::3] = row[0::4], row[1::4], row[2::4]
            rgb.append(out)
        rows = rgb
    return width, height, rows


def shrink(width, height, rows, factor):
    out = []
    for row in rows[::factor]:
        small = bytearray((width // factor) * 3)
        for c in range(3):
            small[c::3] = row[c::3 * factor][: width // factor]
        out.append(small)
    return width // factor, len(out), out


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--columns", type=int, default=4)
    ap.add_argument("--shrink", type=int, default=2)
    ap.add_argument("pictures", nargs="+")
    args = ap.parse_args(argv)
    try:
        pictures = [shrink(*read_png(p), args.shrink) for p in args.pictures]
    except (OSError, ValueError, zlib.error) as e:
        print(f"contact sheet: {e}", file=sys.stderr)
        return 1
    cell_w = max(p[0] for p in pictures)
    cell_h = max(p[1] for p in pictures)
    cols = min(args.columns, len(pictures))
    lines = (len(pictures) + cols - 1) // cols
    width, height = GAP + cols * (cell_w + GAP), GAP + lines * (cell_h + GAP)
    bg = bytes(BACKGROUND)
    sheet = [bytearray(bg * width) for _ in range(height)]
    for i, (w, h, rows) in enumerate(pictures):
        x0 = GAP + (i % cols) * (cell_w + GAP)
        y0 = GAP + (i // cols) * (cell_h + GAP)
        for y, row in enumerate(rows):
            sheet[y0 + y][x0 * 3:(x0 + w) * 3] = row
    write_png(args.out, width, height, sheet)
    print(f"{args.out}: {len(pictures)} pictures, {width} x {height}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
