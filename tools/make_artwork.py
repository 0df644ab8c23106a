#!/usr/bin/env python3
"""Remakes every picture of the application.

    python3 tools/make_artwork.py [--build-dir DIR]

Runs the small Python generators (drop area, open button, loading and arrow
animations, maker's logo, promotion menu icons, built-in watermark logo, the
desktop icon) and then builds and runs the Qt program in tools/artwork/, which draws the rest:
the style sheet's button pictures, node icons, the start page, menu icons,
cursors, the reminder and update pictures, the share and follow buttons and
the eleven help slides in English, German and Russian (Resources/GW*.jpeg).
The pictures are committed; nothing in the build runs this script.
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PYTHON_GENERATORS = ["widgets_artwork.py", "promo_artwork.py", "watermark_artwork.py",
                     "desktop_icon_artwork.py"]


def run(command, **kwargs):
    print("+", " ".join(command), flush=True)
    subprocess.run(command, check=True, **kwargs)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-artwork", "tool"),
                        help="where to build the Qt drawing program")
    args = parser.parse_args()

    for script in PYTHON_GENERATORS:
        run([sys.executable, os.path.join(HERE, script)], cwd=HERE)

    run(["cmake", "-S", os.path.join(HERE, "artwork"), "-B", args.build_dir, "-DCMAKE_BUILD_TYPE=Release"])
    run(["cmake", "--build", args.build_dir, "-j4"])
    run([os.path.join(args.build_dir, "glintwave-artwork"), ROOT])


if __name__ == "__main__":
    main()
