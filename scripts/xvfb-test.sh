#!/usr/bin/env bash
# Runs one test program on its own Xvfb server (for tests that need a real X server).
#     xvfb-test.sh [--window-manager] PROGRAM [ARGS...]
# With --window-manager a small window manager (openbox) runs on that server
# too, for tests of how windows behave when one places and sizes them.
set -euo pipefail
export QT_QPA_PLATFORM=xcb
# XVFB_SCREEN picks another screen size, for tests whose layout follows the desktop.
screen="-screen 0 ${XVFB_SCREEN:-1280x1024x24}"
if [ "${1:-}" = "--window-manager" ]; then
  shift
  command -v openbox >/dev/null || { echo "xvfb-test.sh: openbox is not installed (scripts/install-deps.sh)" >&2; exit 1; }
  exec xvfb-run -a -s "$screen" bash -c '
    log=$(mktemp)
    openbox --sm-disable >"$log" 2>&1 &
    wm=$!
    trap "kill $wm 2>/dev/null || true; rm -f \"$log\"" EXIT
    # The test starts once the manager names itself on the root window
    # (EWMH). A busy machine may take long to start it; one that never does,
    # or dies, fails the test here rather than inside it.
    for _ in $(seq 1200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      if ! kill -0 $wm 2>/dev/null; then
        echo "xvfb-test.sh: openbox ended before it managed the screen:" >&2
        cat "$log" >&2
        exit 1
      fi
      sleep 0.1
    done
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
      echo "xvfb-test.sh: openbox did not manage the screen within 120 s:" >&2
      cat "$log" >&2
      exit 1
    fi
    "$@"
  ' window-manager "$@"
fi
exec xvfb-run -a -s "$screen" "$@"
