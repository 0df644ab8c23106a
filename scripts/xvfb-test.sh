#!/usr/bin/env bash
# Runs one test program on its own Xvfb server (for tests that need a real X server).
#     xvfb-test.sh [--window-manager] PROGRAM [ARGS...]
# With --window-manager a small window manager (openbox) runs on that server
# too, for tests of how windows behave when one places and sizes them.
#
# Many of these run at once. xvfb-run -a picks a display number by looking
# for a free one and then starting a server on it, and two runs that pick
# the same number at once can each end up talking to the other's server
# (refused for its cookie). Here the server picks a free number itself and
# tells it once it listens.
set -euo pipefail
export QT_QPA_PLATFORM=xcb
# XVFB_SCREEN picks another screen size, for tests whose layout follows the desktop.
screen=${XVFB_SCREEN:-1280x1024x24}
manager=
if [ "${1:-}" = "--window-manager" ]; then
  shift
  manager=1
  command -v openbox >/dev/null || { echo "xvfb-test.sh: openbox is not installed (scripts/install-deps.sh)" >&2; exit 1; }
fi

work=$(mktemp -d)
server=
wm=
finish() {
  [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

# Only holders of the cookie may connect. The server takes every cookie in
# its file whatever display the entry names; clients look for their display's.
export XAUTHORITY="$work/Xauthority"
cookie=$(mcookie)
xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>/dev/null

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$XAUTHORITY" \
  3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
number=
read -r number <"$work/display" || true
if [ -z "$number" ]; then
  echo "xvfb-test.sh: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
export DISPLAY=":$number"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie" 2>/dev/null

if [ -n "$manager" ]; then
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm=$!
  # The test starts once the manager names itself on the root window
  # (EWMH). A busy machine may take long to start it; one that never does,
  # or dies, fails the test here rather than inside it.
  managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
  for _ in $(seq 1200); do
    managed && break
    if ! kill -0 "$wm" 2>/dev/null; then
      echo "xvfb-test.sh: openbox ended before it managed the screen:" >&2
      cat "$work/wm.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if ! managed; then
    echo "xvfb-test.sh: openbox did not manage the screen within 120 s:" >&2
    cat "$work/wm.log" >&2
    exit 1
  fi
fi

status=0
"$@" || status=$?
exit "$status"
