#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz; run one as
#   LSAN_OPTIONS=suppressions=tests/lsan.supp build/fuzz/tests/fuzz/fuzz_<name> [corpus]
# (the suppressions leave out what Qt's font loading keeps until the process ends).
# --check FOLDER [BUILD]: only sees that every source of the fuzz build compiles with clang, syntax only
# (nothing built or linked): the targets' own sources with the flags and include paths of the fuzz
# build (configured in FOLDER; the targets checked two units at a time), and, given the test build
# BUILD, the library, tool and program sources as BUILD compiles them, batch by batch, with their
# generated headers: those changed since the branch left its upstream, all with KX_CLANG_ALL=1.
# Exits 77 when clang is not installed. The test build runs it as the entry fuzz.clang_build.
# --check-sources BUILD ROOT: the second half alone, every unit of BUILD, whose sources are in ROOT (the
# entry fuzz.clang_build_refuses runs it on a fixture).
set -euo pipefail
cd "$(dirname "$0")/../.."
check=""
sources_of=""
sources_root=$PWD
case "${1:-}" in
  --check) check=$2; sources_of=${3:-} ;;
  --check-sources) check=$2/clang-sources; sources_of=$2; sources_root=$3; KX_CLANG_ALL=1 ;;
esac
if ! command -v clang++ >/dev/null; then
  echo "clang++ is needed for the fuzz targets"
  [ -n "$check" ] && exit 77
  exit 1
fi
source scripts/ccache-env.sh
if [ -n "$check" ]; then
  mkdir -p "$check"
  : >"$check/check-commands.txt"
  if [ "${1:-}" = "--check" ]; then
    cmake -S . -B "$check" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O0 -g0" \
          -DKX_FUZZ=ON -DKX_TESTS=OFF -DKX_MEMCHECK=OFF >/dev/null
    # A semantic check of each target's sources (templates instantiated, no code made): a parse of the
    # headers is what a compile of them costs; compiling the libraries and linking would add minutes.
    cmake -DCOMMANDS="$check/compile_commands.json" -DOUT="$check/check-commands.txt" \
          -P cmake/KxFuzzCheckCommands.cmake
    count=$(cat "$check"/fuzz_check_*.cpp 2>/dev/null | grep -c '^#include' || true)
    targets=$(ls tests/fuzz/fuzz_*.cpp | wc -l)
    if [ "$count" -lt "$targets" ]; then
      echo "fuzz.clang_build: $count of $targets targets found in $check/compile_commands.json"
      exit 1
    fi
  fi
  if [ -n "$sources_of" ]; then
    # The libraries the targets link compile with GCC in the test build; the fuzz build compiles
    # them with clang, which refuses some of what GCC takes. The units whose files changed since the
    # branch left its upstream (scripts/changed-base.sh) are checked, on the upstream branch those of
    # its last commit that changed a program source (not the last commit alone: one of text only
    # would leave nothing to check); all of them with KX_CLANG_ALL=1, or where no history tells the
    # changes.
    rev=""
    if [ -z "${KX_CLANG_ALL:-}" ]; then
      rev=$(scripts/changed-base.sh "$sources_root" '*.cpp' '*.h' ':!tests/' || true)
    fi
    mkdir -p "$check/sources"
    python3 scripts/clang-sources.py "$sources_of" "$(command -v clang++)" "$check/sources" "$sources_root" $rev \
      >>"$check/check-commands.txt"
    echo "fuzz.clang_build: $(grep -c . "$check/check-commands.txt") units to check${rev:+ (the sources changed since ${rev:0:12})}"
  fi
  # The targets' units, the longest, first: the batches fill in beside them.
  tr '\n' '\0' <"$check/check-commands.txt" | xargs -0 -r -P "${JOBS:-2}" -n 1 bash -c
  exit
fi
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKX_FUZZ=ON -DKX_TESTS=OFF -DKX_MEMCHECK=OFF >/dev/null
cmake --build build/fuzz -j "${JOBS:-$(nproc)}"
