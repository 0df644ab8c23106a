#!/usr/bin/env python3
"""Draws the pictures of the promotion menu bar and the application menu
(menu icons and the "More Apps" icon) into resources/promo/.

Uses the shape and PNG helpers of widgets_artwork.py, so it needs nothing
beyond plain Python either:
    python3 tools/promo_artwork.py
"""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from widgets_artwork import (ACCENT, DIM, LIGHT, circle, minus, polygon, rect, render_rgba,  # noqa: E402
                             ring, rounded_rect, union, write_png)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "promo")
SIZE = 32
GOLD = (0xF0, 0xC0, 0x30)


def line(x0, y0, x1, y1, width):
    """A straight stroke of the given width between two points."""
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2.0) ** 2
    return inside


def save(name, layers):
    write_png(os.path.join(OUT, name), SIZE, SIZE, render_rgba(SIZE, SIZE, layers))


def star():
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        r = 15 if i % 2 == 0 else 6.5
        points.append((16 + r * math.cos(angle), 17 + r * math.sin(angle)))
    save("star.png", [(polygon(points), GOLD, 255)])


def help_hover():
    # A question mark in a disc.
    hook = minus(ring(16, 12, 7, 3.5), rect(7, 12, 16, 20))
    stem = rect(14.25, 15, 17.75, 21)
    dot = circle(16, 25, 2)
    save("Help_hover.png", [(circle(16, 16, 15), ACCENT, 255), (union(hook, stem, dot), LIGHT, 255)])


def share_hover():
    # Three nodes joined by two strokes.
    strokes = union(line(9, 16, 23, 8, 2.5), line(9, 16, 23, 24, 2.5))
    nodes = union(circle(9, 16, 5), circle(23, 8, 5), circle(23, 24, 5))
    save("share_hover.png", [(strokes, LIGHT, 255), (nodes, ACCENT, 255)])


def join_hover():
    # A person with a plus sign.
    person = union(circle(12, 10, 5.5), rounded_rect(3, 17, 21, 30, 6))
    plus = union(rect(22, 11, 25, 25), rect(16.5, 16.5, 30.5, 19.5))
    save("join_hover.png", [(person, LIGHT, 255), (plus, ACCENT, 255)])


def more_apps():
    # Four application tiles.
    tiles = union(rounded_rect(3, 3, 15, 15, 3), rounded_rect(17, 3, 29, 15, 3),
                  rounded_rect(3, 17, 15, 29, 3))
    save("moreappsicon.png", [(tiles, LIGHT, 255), (rounded_rect(17, 17, 29, 29, 3), ACCENT, 255)])


def feedback():
    # A speech bubble with three dots.
    bubble = union(rounded_rect(2, 4, 30, 23, 5), polygon([(8, 22), (16, 22), (7, 30)]))
    dots = union(circle(9, 13.5, 2), circle(16, 13.5, 2), circle(23, 13.5, 2))
    save("feedback.png", [(bubble, ACCENT, 255), (dots, LIGHT, 255)])


def webpage():
    # A globe: an outline, its equator and a meridian ellipse.
    outline = ring(16, 16, 14, 12)
    equator = rect(3, 15, 29, 17)
    meridian = lambda x, y: 0.55 <= ((x - 16) / 6.5) ** 2 + ((y - 16) / 13.0) ** 2 <= 1.0  # noqa: E731
    save("webpage.png", [(circle(16, 16, 13), DIM, 255), (union(outline, equator, meridian), LIGHT, 255)])


def app_icon():
    # Photos in a stack, the front one showing a mountain and a sun.
    back = rounded_rect(8, 3, 30, 21, 2)
    front = rounded_rect(2, 9, 25, 29, 2)
    picture = rect(4, 11, 23, 27)
    mountain = polygon([(4, 27), (12, 17), (17, 23), (19, 21), (23, 27)])
    layers = [(back, DIM, 255), (front, LIGHT, 255), (picture, ACCENT, 255),
              (mountain, LIGHT, 255), (circle(18, 15, 2.5), GOLD, 255)]
    save("appicon.png", layers)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    star()
    help_hover()
    share_hover()
    join_hover()
    more_apps()
    feedback()
    webpage()
    app_icon()
