#!/usr/bin/env bash
# Installs what is needed, builds the libraries, the program, the tests and
# the fuzz targets with gcc into build/ and with clang into build-clang/,
# warnings as errors in both (the benchmark programs with gcc), and runs
# every test of each build through CTest. COMPILERS="gcc" (or "clang") builds and tests with one.
# Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

for compiler in ${COMPILERS:-gcc clang}; do
  case "$compiler" in
    gcc) build="${BUILD_DIR:-$root/build}" cxx=g++ benchmarks=ON ;;
    clang) build="${CLANG_BUILD_DIR:-$root/build-clang}" cxx=clang++ benchmarks=OFF ;;
    *) echo "unknown compiler: $compiler" >&2; exit 2 ;;
  esac
  echo "== $compiler: building into $build ($(date +%T))"
  BUILD_DIR="$build" GLINTWAVE_CXX="$cxx" "$root/scripts/build.sh" -DGLINTWAVE_WERROR=ON \
    -DGLINTWAVE_BENCHMARKS="$benchmarks"
  echo "== $compiler: running the tests ($(date +%T))"
  (cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@")
done
