#!/usr/bin/env python3
"""Draws the built-in watermark logo (resources/watermark/tarnvel.png).

Uses the shape and PNG helpers of widgets_artwork.py, so it needs nothing
beyond Python itself:
    python3 tools/watermark_artwork.py
"""
import os

from widgets_artwork import (ACCENT, LIGHT, circle, minus, polygon, rect, render_rgba,
                             rounded_rect, union, write_png)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "watermark")


def watermark_logo():
    # A wide badge: a disc with the maker's "T" and a wave beside it, so the
    # logo reads at small sizes and keeps its shape when stamped on photos.
    w, h = 192, 64
    badge = rounded_rect(0, 0, w, h, 16)
    disc = circle(32, 32, 24)
    letter = union(rect(20, 18, 44, 24), rect(29, 18, 35, 48))
    wave = union(*[polygon([(70 + 28 * i, 44), (84 + 28 * i, 18), (98 + 28 * i, 44), (92 + 28 * i, 44),
                            (84 + 28 * i, 28), (76 + 28 * i, 44)]) for i in range(4)])
    layers = [(badge, ACCENT, 200), (minus(disc, letter), LIGHT, 255), (wave, LIGHT, 255)]
    write_png(os.path.join(OUT, "tarnvel.png"), w, h, render_rgba(w, h, layers))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    watermark_logo()
