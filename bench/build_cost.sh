#!/usr/bin/env bash
# Cost of a cold ./test.sh: the sanitizer build in a fresh folder, no compiler cache, then every test,
# on the given number of cores (taskset). Prints wall and CPU (user+sys) seconds of both steps.
# Usage: bench/build_cost.sh [cores] [source folder]   (defaults: all cores, this clone)
#   KX_COST_BUILD=<folder>  build folder (default <source>/build/cost, emptied first)
#   KX_COST_CACHE=1         keep ccache on (for the shared-cache case; uses CCACHE_DIR as set)
#   KX_COST_TESTS=0         build only
#   KX_COST_LOG=<file>      keeps the build and test output there
#   KX_COST_PIN=0           <cores> jobs, but not pinned (a shared machine: the CPU figures stay true)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cores=${1:-$(nproc)}
src=$(cd "${2:-$here}" && pwd)
build=${KX_COST_BUILD:-$src/build/cost}
cpus="0-$((cores - 1))"
source "$here/scripts/ccache-env.sh"
if [ "${KX_COST_CACHE:-0}" != 1 ]; then
  export CCACHE_DISABLE=1
fi
rm -rf "$build"
log=${KX_COST_LOG:-$(mktemp)}
: >"$log"
[ -n "${KX_COST_LOG:-}" ] || trap 'rm -f "$log"' EXIT

# Runs a step pinned to the cores; prints "<wall> <user> <sys>" seconds. The children's rusage
# includes every compiler and test process the step waited for.
measure() {
  local TIMEFORMAT='%R %U %S'
  if [ "${KX_COST_PIN:-1}" = 1 ]; then
    { time taskset -c "$cpus" "$@" >>"$log" 2>&1; } 2>&1
  else
    { time "$@" >>"$log" 2>&1; } 2>&1
  fi
}
fail() { tail -n 40 "$log"; echo "build_cost: $1 failed (log above)" >&2; exit 1; }

conf=$(measure cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON \
                     -DCMAKE_CXX_FLAGS_DEBUG="-O1") || fail configure
build_t=$(measure cmake --build "$build" -j "$cores") || fail build
test_t="0 0 0"
if [ "${KX_COST_TESTS:-1}" = 1 ]; then
  test_t=$(cd "$build" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64 \
           LSAN_OPTIONS=suppressions=$src/tests/lsan.supp \
           measure "$src/scripts/run-tests.sh" "$cores") || fail tests
fi
units=$(grep -c '^\[[0-9/]*\] Building' "$log" || true)
pinned=$([ "${KX_COST_PIN:-1}" = 1 ] && echo "cores $cpus" || echo "not pinned")
echo "source $src ($(git -C "$src" rev-parse --short HEAD)), $cores jobs ($pinned), ccache $([ "${KX_COST_CACHE:-0}" = 1 ] && echo on || echo off), $units compiles"
printf '%-10s %9s %9s %9s %11s\n' step wall_s user_s sys_s cpu_s
for row in "configure $conf" "build $build_t" "tests $test_t"; do
  read -r name wall user sys <<<"$row"
  printf '%-10s %9.1f %9.1f %9.1f %11.1f\n' "$name" "$wall" "$user" "$sys" "$(awk "BEGIN{print $user + $sys}")"
done
