#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz; run one as
#   LSAN_OPTIONS=suppressions=tests/lsan.supp build/fuzz/tests/fuzz/fuzz_<name> [corpus]
# (the suppressions leave out what Qt's font loading keeps until the process ends).
# --check FOLDER: only sees that every target still compiles and links with clang (in FOLDER, unoptimised,
# in batches); exits 77 when clang is not installed. The test build runs it as the entry fuzz.clang_build.
set -euo pipefail
cd "$(dirname "$0")/../.."
check=""
if [ "${1:-}" = "--check" ]; then
  check=$2
fi
if ! command -v clang++ >/dev/null; then
  echo "clang++ is needed for the fuzz targets"
  [ -n "$check" ] && exit 77
  exit 1
fi
source scripts/ccache-env.sh
if [ -n "$check" ]; then
  # Without optimisation or debug information a compile costs a third; the batches cut the header parsing.
  cmake -S . -B "$check" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O0 -g0" \
        -DKX_FUZZ=ON -DKX_TESTS=OFF -DKX_MEMCHECK=OFF -DKX_UNITY=ON >/dev/null
  cmake --build "$check" --target kx_fuzz_all -j "${JOBS:-2}"
  exit
fi
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKX_FUZZ=ON -DKX_TESTS=OFF -DKX_MEMCHECK=OFF >/dev/null
cmake --build build/fuzz -j "${JOBS:-$(nproc)}"
