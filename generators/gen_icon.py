#!/usr/bin/env python3
"""Draws the Windows program's icon, src/platform/win32/zt8dump.ico.

A game cartridge seen from the front (a grey body with a notch at the top
and ridges at the bottom) whose label is a small table of rows: the program
reads a cartridge's image into tables. Drawn here at 16, 24, 32, 48 and 256
pixels, with soft edges, and written as 32-bit images with their alpha (the
256-pixel one as PNG, as Windows takes it), with no other library than
Python's.

    python3 generators/gen_icon.py [OUTPUT]
"""

import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 24, 32, 48, 256)
SAMPLES = 4  # per pixel and axis, for the soft edges

BODY = (0x6E, 0x74, 0x80)
BODY_EDGE = (0x3A, 0x3E, 0x47)
LABEL = (0xF4, 0xF1, 0xE6)
HEADING = (0xC8, 0x3A, 0x2E)
ROW = (0x2F, 0x5D, 0x9E)


def rounded_box(x, y, left, top, right, bottom, radius):
    """True when (x, y) lies in the box with rounded corners."""
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius**2


def colour_at(x, y):
    """The colour at (x, y) of the unit square, or None where transparent."""
    # The notch cut into the top edge.
    if 0.36 <= x <= 0.64 and y < 0.16:
        return None
    if not rounded_box(x, y, 0.10, 0.06, 0.90, 0.96, 0.08):
        return None
    if not rounded_box(x, y, 0.14, 0.10, 0.86, 0.92, 0.06):
        return BODY_EDGE
    # Ridges along the bottom.
    if y > 0.80:
        return BODY_EDGE if int((x - 0.14) / 0.06) % 2 == 0 else BODY
    if rounded_box(x, y, 0.22, 0.22, 0.78, 0.74, 0.04):
        if 0.26 <= x <= 0.74 and 0.27 <= y <= 0.35:
            return HEADING
        for top in (0.41, 0.52, 0.63):
            if 0.26 <= x <= 0.74 and top <= y <= top + 0.06:
                return ROW if x < 0.46 or x > 0.50 else LABEL
        return LABEL
    return BODY


def draw(size):
    """Rows of (r, g, b, a), top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size,
                                  (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row.append((r // a, g // a, b // a, 255 * a // SAMPLES**2))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def bmp_image(size, rows):
    """The image as an icon holds a bitmap: its header, BGRA rows from the
    bottom, and an AND mask of zeros (the alpha says what shows)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0,
                         0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows)
                      for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def png_image(size, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon():
    images = []
    for size in SIZES:
        rows = draw(size)
        images.append((size, png_image(size, rows) if size >= 256 else
                       bmp_image(size, rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                           len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    root = Path(__file__).resolve().parent.parent
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else (
        root / "src/platform/win32/zt8dump.ico")
    target.write_bytes(icon())


if __name__ == "__main__":
    main()
