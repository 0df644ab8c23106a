#!/usr/bin/env python3
"""Draws the pictures of the frame's dialogs into resources/dialogs/: the
application logo of the reminder dialogs (":/app.png") and the share and
follow buttons, each with its hover state (":/facebookshare.png",
":/facebookshare_hover.png", ...). Placeholders in the program's flat style
until the final artwork; the application style sheet paints them by the
buttons' object names.

Plain Python with no third-party modules:
    python3 tools/dialogs_artwork.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "dialogs")

ACCENT = (0x00, 0xA0, 0xE0)
LIGHT = (0xE8, 0xEC, 0xF0)

# Button picture name and the network's colour.
NETWORKS = [
    ("facebookshare", (0x3B, 0x59, 0x98)),
    ("twittershare", (0x1D, 0xA1, 0xF2)),
    ("linkedinshare", (0x00, 0x77, 0xB5)),
    ("vkontakteshare", (0x45, 0x68, 0x8E)),
    ("emailshare", (0x5A, 0x64, 0x6E)),
    ("youtubejoin", (0xE6, 0x21, 0x17)),
    ("facebookjoin", (0x3B, 0x59, 0x98)),
    ("twitterjoin", (0x1D, 0xA1, 0xF2)),
    ("vkontaktejoin", (0x45, 0x68, 0x8E)),
    ("emailjoin", (0x5A, 0x64, 0x6E)),
]


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def render(width, height, layers):
    """layers: (inside-test, (r, g, b)) drawn in order, 4 x 4 samples a pixel."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    colour = None
                    for inside, rgb in layers:
                        if inside(px, py):
                            colour = rgb
                    if colour:
                        for i in range(3):
                            acc[i] += colour[i]
                        acc[3] += 1
            alpha = acc[3] / 16
            if acc[3]:
                row += bytes(int(round(acc[i] / acc[3])) for i in range(3))
            else:
                row += b"\0\0\0"
            row.append(int(round(alpha * 255)))
        rows.append(bytes(row))
    return rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def lighter(rgb, amount=0.25):
    return tuple(int(c + (255 - c) * amount) for c in rgb)


def main():
    os.makedirs(OUT, exist_ok=True)

    # The logo: a rounded square in the accent colour with a light lens.
    write_png(os.path.join(OUT, "app.png"), 90, 90, render(90, 90, [
        (rounded_rect(8, 8, 82, 82, 16), ACCENT),
        (circle(45, 45, 22), LIGHT),
        (circle(45, 45, 14), ACCENT),
        (circle(51, 39, 5), LIGHT),
    ]))

    # Social buttons: the network's colour with a round mark at the left.
    for name, colour in NETWORKS:
        for suffix, fill in (("", colour), ("_hover", lighter(colour))):
            layers = [
                (rounded_rect(1, 1, 189, 34, 6), fill),
                (circle(18, 17.5, 10), LIGHT),
                (circle(18, 17.5, 5), fill),
            ]
            write_png(os.path.join(OUT, name + suffix + ".png"), 190, 35, render(190, 35, layers))


if __name__ == "__main__":
    main()
