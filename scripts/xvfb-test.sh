#!/usr/bin/env bash
# Runs one test program on its own Xvfb server (for tests that need a real X server).
set -euo pipefail
export QT_QPA_PLATFORM=xcb
# XVFB_SCREEN picks another screen size, for tests whose layout follows the desktop.
exec xvfb-run -a -s "-screen 0 ${XVFB_SCREEN:-1280x1024x24}" "$@"
