#!/usr/bin/env python3
"""Draws the program's icon for desktop menus (packaging/glintwave.png).

Uses the shape and PNG helpers of widgets_artwork.py, so it needs nothing
beyond Python itself:
    python3 tools/desktop_icon_artwork.py
"""
import os

from widgets_artwork import ACCENT, LIGHT, circle, polygon, rounded_rect, render_rgba, union, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "packaging")
DARK = (0x23, 0x23, 0x23)


def desktop_icon():
    # A dark tile (the program's own theme) holding a photo frame, a wave of
    # light across it and a four-pointed glint: photos going through a flow.
    s = 256
    tile = rounded_rect(8, 8, s - 8, s - 8, 40)
    frame = rounded_rect(40, 64, 216, 192, 12)
    inner = rounded_rect(52, 76, 204, 180, 6)
    wave = polygon([(52, 170), (90, 126), (122, 150), (160, 104), (204, 150), (204, 180), (52, 180)])
    glint = union(polygon([(176, 24), (186, 54), (216, 64), (186, 74), (176, 104), (166, 74), (136, 64),
                           (166, 54)]), circle(176, 64, 8))
    layers = [(tile, DARK, 255), (frame, LIGHT, 255), (inner, DARK, 255), (wave, ACCENT, 255),
              (glint, LIGHT, 255)]
    write_png(os.path.join(OUT, "glintwave.png"), s, s, render_rgba(s, s, layers))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    desktop_icon()
