#!/usr/bin/env bash
# Configures and builds Glintwave into build/ (or $BUILD_DIR) with g++ (or the
# compiler $GLINTWAVE_CXX names); only the target $GLINTWAVE_TARGET where that
# is set. Arguments go to CMake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
launcher=()
# A compiler cache, where the machine has one, makes rebuilds in several work trees cheap.
# Paths are taken relative to the tree, so work trees share their cache entries.
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  # Precompiled headers are cached only when ccache may ignore their stamps.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi
compiler="$(command -v "${GLINTWAVE_CXX:-g++}")"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler" "${launcher[@]}" "$@"
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" ${GLINTWAVE_TARGET:+--target "$GLINTWAVE_TARGET"}
