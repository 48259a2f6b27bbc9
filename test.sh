#!/usr/bin/env bash
# Installs what is missing, builds with the address and undefined-behaviour sanitizers, runs every test.
# JOBS=<n> sets the parallel compiles and tests (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
source scripts/ccache-env.sh
build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1" >/dev/null
./scripts/fresh-autogen.sh "$build"
jobs=${JOBS:-$(nproc)}
started=$SECONDS
cmake --build "$build" -j "$jobs"
built=$SECONDS
export QT_QPA_PLATFORM=offscreen
# A freed block stays poisoned until 64 MB more were freed after it (the default holds 256 MB): a
# use after free is still caught, and each test process faults in a third fewer fresh pages.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64
# Qt's own start-up allocations are not ours to chase.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
cd "$build"
status=0
../../scripts/run-tests.sh "$jobs" || status=$?
echo "Wall time: build $((built - started)) s, tests $((SECONDS - built)) s ($jobs jobs)"
exit $status
