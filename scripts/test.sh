#!/usr/bin/env bash
# Installs what is needed, builds the libraries, the program, the tests and
# the fuzz targets with gcc into build/ and with clang into build-clang/,
# warnings as errors in both (the benchmark programs with gcc), and runs
# every test of each build through CTest. Then builds the tests that run
# threads, and the libraries they test, with clang's ThreadSanitizer into
# build-tsan/ and runs them (ctest -L threads): any data race fails them.
# COMPILERS="gcc" (or "clang", or "tsan") builds and tests only that one.
# Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

for compiler in ${COMPILERS:-gcc clang tsan}; do
  target="" labels=() runner=()
  case "$compiler" in
    gcc) build="${BUILD_DIR:-$root/build}" cxx=g++ options=(-DGLINTWAVE_BENCHMARKS=ON) ;;
    clang) build="${CLANG_BUILD_DIR:-$root/build-clang}" cxx=clang++ options=(-DGLINTWAVE_BENCHMARKS=OFF) ;;
    tsan)
      build="${TSAN_BUILD_DIR:-$root/build-tsan}" cxx=clang++ target=threaded_tests labels=(-L threads)
      options=(-DGLINTWAVE_BENCHMARKS=OFF -DGLINTWAVE_TSAN=ON)
      # clang 14's ThreadSanitizer expects the memory layout of a kernel
      # with fewer bits of mmap randomisation than newer kernels use, and
      # dies with "unexpected memory mapping" there. Without address
      # randomisation (inherited by everything ctest starts) the layout is
      # the one it expects; where setarch may not turn it off (a container
      # forbidding personality changes) the tests run as they are.
      if setarch "$(uname -m)" -R true 2>/dev/null; then
        runner=(setarch "$(uname -m)" -R)
      fi
      ;;
    *) echo "unknown compiler: $compiler" >&2; exit 2 ;;
  esac
  echo "== $compiler: building into $build ($(date +%T))"
  BUILD_DIR="$build" GLINTWAVE_CXX="$cxx" GLINTWAVE_TARGET="$target" "$root/scripts/build.sh" \
    -DGLINTWAVE_WERROR=ON "${options[@]}"
  echo "== $compiler: running the tests ($(date +%T))"
  (cd "$build" && "${runner[@]}" ctest --output-on-failure -j"$(nproc)" "${labels[@]}" "$@")
done
