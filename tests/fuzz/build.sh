#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz; run one as
#   LSAN_OPTIONS=suppressions=tests/lsan.supp build/fuzz/tests/fuzz/fuzz_<name> [corpus]
# (the suppressions leave out what Qt's font loading keeps until the process ends).
# --check FOLDER: only sees that every target's own sources still compile with clang, with the flags and
# include paths of the fuzz build (configured in FOLDER, nothing built: the libraries are the test build's
# and compile with GCC there; the targets are checked two units at a time); exits 77 when clang is not installed. The test build runs it as the entry
# fuzz.clang_build.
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
  cmake -S . -B "$check" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O0 -g0" \
        -DKX_FUZZ=ON -DKX_TESTS=OFF -DKX_MEMCHECK=OFF >/dev/null
  # A semantic check of each target's sources (templates instantiated, no code made): a parse of the
  # headers is what a compile of them costs; compiling the libraries and linking would add minutes.
  cmake -DCOMMANDS="$check/compile_commands.json" -DOUT="$check/check-commands.txt" \
        -P cmake/KxFuzzCheckCommands.cmake
  commands=$(cat "$check/check-commands.txt")
  count=$(cat "$check"/fuzz_check_*.cpp 2>/dev/null | grep -c '^#include' || true)
  targets=$(ls tests/fuzz/fuzz_*.cpp | wc -l)
  if [ "$count" -lt "$targets" ]; then
    echo "fuzz.clang_build: $count of $targets targets found in $check/compile_commands.json"
    exit 1
  fi
  tr '\n' '\0' <<<"$commands" | xargs -0 -P "${JOBS:-2}" -n 1 bash -c
  exit
fi
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKX_FUZZ=ON -DKX_TESTS=OFF -DKX_MEMCHECK=OFF >/dev/null
cmake --build build/fuzz -j "${JOBS:-$(nproc)}"
