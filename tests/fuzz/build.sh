#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz; run one as build/fuzz/tests/fuzz/fuzz_<name> [corpus].
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "clang++ is needed for the fuzz targets"; exit 1; }
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKX_FUZZ=ON -DKX_TESTS=OFF -DKX_MEMCHECK=OFF >/dev/null
cmake --build build/fuzz -j "${JOBS:-$(nproc)}"
