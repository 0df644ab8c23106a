#!/usr/bin/env bash
# Installs what is needed, builds everything (libraries, program, tests,
# fuzz targets and benchmark programs) with gcc into build/ and with clang
# into build-clang/, warnings as errors in both, and runs every test of each
# build through CTest. COMPILERS="gcc" (or "clang") builds and tests with one.
# Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

for compiler in ${COMPILERS:-gcc clang}; do
  case "$compiler" in
    gcc) build="${BUILD_DIR:-$root/build}" cxx=g++ ;;
    clang) build="${CLANG_BUILD_DIR:-$root/build-clang}" cxx=clang++ ;;
    *) echo "unknown compiler: $compiler" >&2; exit 2 ;;
  esac
  echo "== $compiler: building into $build"
  BUILD_DIR="$build" GLINTWAVE_CXX="$cxx" "$root/scripts/build.sh" -DGLINTWAVE_WERROR=ON
  echo "== $compiler: running the tests"
  (cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@")
done
