#!/usr/bin/env python3
"""Writes the waiting frame's turning circle: a 34 x 34, 12-frame, 8-bit run-length
encoded AVI at 100 ms per frame. Usage: gen_avi_circle.py OUTPUT.avi"""

import math
import struct
import sys

SIZE = 34
FRAMES = 12
DOTS = 12
RING = 12.0
DOT_RADIUS = 3.1
MICROSECONDS_PER_FRAME = 100000

BACKGROUND = (255, 255, 255)
HEAD = (0x33, 0x66, 0xCC)


def palette():
    """Entry 0 is the background; entries 1..12 fade from the head colour to pale."""
    colours = [BACKGROUND]
    for age in range(DOTS):
        t = age / (DOTS - 1) * 0.85
        colours.append(tuple(round(h + (b - h) * t) for h, b in zip(HEAD, BACKGROUND)))
    colours += [(0, 0, 0)] * (256 - len(colours))
    return colours


def frame_pixels(frame):
    """Rows bottom-up, as a bitmap stores them."""
    centre = (SIZE - 1) / 2.0
    dots = []
    for i in range(DOTS):
        angle = 2 * math.pi * i / DOTS - math.pi / 2
        dots.append((centre + RING * math.cos(angle), centre + RING * math.sin(angle), i))
    rows = []
    for y in range(SIZE):
        top_down_y = SIZE - 1 - y
        row = []
        for x in range(SIZE):
            index = 0
            for dx, dy, i in dots:
                if (x - dx) ** 2 + (top_down_y - dy) ** 2 <= DOT_RADIUS ** 2:
                    index = 1 + (frame - i) % DOTS
                    break
            row.append(index)
        rows.append(row)
    return rows


def rle8(rows):
    out = bytearray()
    for n, row in enumerate(rows):
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 255 and row[x + run] == row[x]:
                run += 1
            out += bytes((run, row[x]))
            x += run
        out += b"\x00\x01" if n == len(rows) - 1 else b"\x00\x00"
    return bytes(out)


def chunk(fourcc, data):
    body = fourcc + struct.pack("<I", len(data)) + data
    return body + (b"\x00" if len(data) % 2 else b"")


def riff_list(kind, data):
    return chunk(b"LIST", kind + data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    frames = [rle8(frame_pixels(f)) for f in range(FRAMES)]
    full_size = ((SIZE * 8 + 31) // 32) * 4 * SIZE
    biggest = max(len(f) for f in frames)

    avih = struct.pack("<10I4I", MICROSECONDS_PER_FRAME, biggest * 10, 0, 0x10, FRAMES, 0, 1,
                       biggest, SIZE, SIZE, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIII4h", b"vids", b"RLE ", 0, 0, 0, 0, 1, 10, 0, FRAMES,
                       biggest, 0xFFFFFFFF, 0, 0, 0, SIZE, SIZE)
    bih = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 8, 1, full_size, 0, 0, 256, 0)
    strf = bih + b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette())
    hdrl = riff_list(b"hdrl", chunk(b"avih", avih) + riff_list(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))

    movie = bytearray()
    index = bytearray()
    for data in frames:
        offset = 4 + len(movie)  # from the list type "movi"
        index += struct.pack("<4sIII", b"00dc", 0x10, offset, len(data))
        movie += chunk(b"00dc", data)
    movi = riff_list(b"movi", bytes(movie))
    body = b"AVI " + hdrl + movi + chunk(b"idx1", bytes(index))
    with open(sys.argv[1], "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    main()
