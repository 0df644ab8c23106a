#!/usr/bin/env python3
"""Draws the widget kit's pictures (drop area, open button, loading and arrow
animations, maker's logo) into resources/widgets/.

Plain Python with no third-party modules, so any machine can remake them:
    python3 tools/widgets_artwork.py
Shapes are described as inside-tests and sampled 4 x 4 per pixel for PNGs;
GIF frames use the same shapes at one sample per pixel (GIF has no partial
transparency).
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "widgets")

ACCENT = (0x00, 0xA0, 0xE0)
LIGHT = (0xE8, 0xEC, 0xF0)
DIM = (0x50, 0x5A, 0x64)


# ---- shapes ---------------------------------------------------------------

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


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


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# ---- PNG ------------------------------------------------------------------

def render_rgba(width, height, layers, samples=4):
    """layers: list of (shape, (r, g, b), alpha 0..255), painted in order."""
    pixels = bytearray(width * height * 4)
    step = 1.0 / samples
    offsets = [(i + 0.5) * step for i in range(samples)]
    for y in range(height):
        for x in range(width):
            r = g = b = a = 0.0
            for shape, color, alpha in layers:
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if shape(x + ox, y + oy):
                            hits += 1
                if not hits:
                    continue
                src_a = alpha / 255.0 * hits / (samples * samples)
                out_a = src_a + a * (1 - src_a)
                if out_a > 0:
                    r = (color[0] * src_a + r * a * (1 - src_a)) / out_a
                    g = (color[1] * src_a + g * a * (1 - src_a)) / out_a
                    b = (color[2] * src_a + b * a * (1 - src_a)) / out_a
                a = out_a
            o = (y * width + x) * 4
            pixels[o:o + 4] = bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
    return pixels


def write_png(path, width, height, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw += rgba[y * stride:(y + 1) * stride]
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


# ---- GIF ------------------------------------------------------------------

def lzw_encode(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    table = {bytes([i]): i for i in range(clear)}
    next_code = end + 1
    code_size = min_code_size + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += code_size
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    emit(clear)
    current = b""
    for index in indices:
        candidate = current + bytes([index])
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear)
            table = {bytes([i]): i for i in range(clear)}
            next_code = end + 1
            code_size = min_code_size + 1
        current = bytes([index])
    if current:
        emit(table[current])
    emit(end)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def write_gif(path, width, height, palette, frames, delay_cs):
    """palette: list of 4 (r, g, b), index 0 transparent; frames: lists of indices."""
    min_code_size = 2
    with open(path, "wb") as f:
        f.write(b"GIF89a")
        f.write(struct.pack("<HHBBB", width, height, 0xF1, 0, 0))  # global table of 4 colours
        for color in palette:
            f.write(bytes(color))
        f.write(b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00")  # loop forever
        for frame in frames:
            # Restore to background after each frame so transparent parts stay clear.
            f.write(struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x09, delay_cs, 0, 0))
            f.write(struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0))
            data = lzw_encode(frame, min_code_size)
            f.write(bytes([min_code_size]))
            for i in range(0, len(data), 255):
                block = data[i:i + 255]
                f.write(bytes([len(block)]) + block)
            f.write(b"\x00")
        f.write(b"\x3B")


def render_indices(width, height, layers):
    """layers: list of (shape, palette index), painted in order, centre sample."""
    out = bytearray(width * height)
    for y in range(height):
        for x in range(width):
            for shape, index in layers:
                if shape(x + 0.5, y + 0.5):
                    out[y * width + x] = index
    return out


# ---- pictures -------------------------------------------------------------

def drop_area():
    # A tray with an arrow dropping into it, between the heading that the
    # label draws at the top and the open button along the bottom.
    w = h = 400
    tray = minus(rounded_rect(110, 204, 290, 294, 14), rect(126, 174, 274, 274))
    arrow = union(rect(185, 94, 215, 194), polygon([(150, 184), (250, 184), (200, 244)]))
    frame = minus(rounded_rect(40, 62, 360, 336, 24), rounded_rect(46, 68, 354, 330, 18))
    layers = [(frame, DIM, 160), (tray, LIGHT, 230), (arrow, ACCENT, 255)]
    write_png(os.path.join(OUT, "droparea.png"), w, h, render_rgba(w, h, layers, samples=3))


def open_files():
    w = h = 24
    back = rounded_rect(2, 4, 22, 20, 2)
    tab = rounded_rect(2, 2, 10, 6, 1)
    front = polygon([(4, 9), (23, 9), (20, 20), (2, 20)])
    layers = [(union(back, tab), DIM, 255), (front, LIGHT, 255)]
    write_png(os.path.join(OUT, "openfiles.png"), w, h, render_rgba(w, h, layers))


def maker_logo():
    # Small enough to sit under the three text lines of the About box's
    # information strip, which has a fixed height.
    w = h = 28
    disc = circle(14, 14, 13)
    letter = union(rect(7, 7, 21, 10.5), rect(12.25, 7, 15.75, 22))
    layers = [(disc, ACCENT, 255), (letter, LIGHT, 255)]
    write_png(os.path.join(OUT, "tarnvellogo.png"), w, h, render_rgba(w, h, layers))


def loading():
    # Eight dots on a circle, the lit one going round clockwise.
    w = h = 96
    palette = [(0, 0, 0), DIM, ACCENT, LIGHT]
    frames = []
    for step in range(8):
        layers = []
        for i in range(8):
            angle = math.pi * 2 * i / 8 - math.pi / 2
            dot = circle(48 + 34 * math.cos(angle), 48 + 34 * math.sin(angle), 8)
            layers.append((dot, 2 if i == step else 1))
        frames.append(render_indices(w, h, layers))
    write_gif(os.path.join(OUT, "loading_image.gif"), w, h, palette, frames, 10)


def arrow():
    # An arrow pointing down at the flow panel's "+" button below the start
    # page, nudging towards it and back.
    w = h = 100
    palette = [(0, 0, 0), DIM, ACCENT, LIGHT]
    frames = []
    for dy in (0, 4, 8, 12, 16, 12, 8, 4):
        shape = union(polygon([(50, 86 + dy - 16), (18, 46 + dy - 16), (82, 46 + dy - 16)]),
                      rect(40, 14 + dy - 16 + 16, 60, 50 + dy - 16))
        frames.append(render_indices(w, h, [(shape, 2)]))
    write_gif(os.path.join(OUT, "arrow.gif"), w, h, palette, frames, 8)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    drop_area()
    open_files()
    maker_logo()
    loading()
    arrow()
