#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks what a desktop user
# expects there, and starts the installed program (through its launcher on
# the path) until its first window shows. Runs on an X server of its own
# (scripts/xvfb-test.sh); leaves nothing behind.
#   install-and-start.sh BUILD_DIR [CMAKE]
set -euo pipefail
build="$1"
cmake="${2:-cmake}"

work="$(mktemp -d)"
program=""
cleanup() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for file in bin/glintwave lib/glintwave/Glintwave; do
  [ -x "$prefix/$file" ] || fail "$file is missing or cannot be run"
done
for file in lib/glintwave/Resources/independent lib/glintwave/Resources/LICENSE.LGPL \
            lib/glintwave/Resources/NOTICES lib/glintwave/Resources/GW1_en.jpeg \
            share/doc/glintwave/LICENSE.LGPL share/doc/glintwave/NOTICES \
            share/applications/glintwave.desktop share/icons/hicolor/256x256/apps/glintwave.png; do
  [ -s "$prefix/$file" ] || fail "$file is missing"
done
entry="$prefix/share/applications/glintwave.desktop"
grep -qx 'Exec=glintwave' "$entry" || fail "the desktop entry does not start the launcher"
grep -qx 'Icon=glintwave' "$entry" || fail "the desktop entry does not name the icon"
grep -qx 'Type=Application' "$entry" || fail "the desktop entry is not an application"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"

# The installed program, found on the path as a menu would start it, with a
# home of its own so nothing of the user's is read or written.
home="$work/home"
mkdir -p "$home"
cd "$work"
env -u XDG_RUNTIME_DIR HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=xcb \
  glintwave >"$work/output.txt" 2>&1 &
program=$!

# A top-level window of the program carries its class name.
for _ in $(seq 1 300); do
  if xwininfo -root -tree 2>/dev/null | grep -q '("Glintwave" "Glintwave")'; then
    kill -0 "$program" 2>/dev/null || fail "the program ended after showing its window"
    echo "the installed program showed its first window"
    exit 0
  fi
  kill -0 "$program" 2>/dev/null || { cat "$work/output.txt" >&2; fail "the program ended without a window"; }
  sleep 0.1
done
fail "no window within 30 seconds"
