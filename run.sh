#!/usr/bin/env bash
# Installs what is missing, builds optimised and starts the configuration tool.
# JOBS=<n> sets the parallel compiles (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
source scripts/ccache-env.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX_TESTS=OFF >/dev/null
./scripts/fresh-autogen.sh "$build"
cmake --build "$build" -j "${JOBS:-$(nproc)}"
program="$build/app/kxinit/KXInit"
args=("$@")
sim_pid=""
# With no port given, a simulated device on a pseudo-terminal stands at the other end.
if ! printf '%s\n' "${args[@]}" | grep -qi '^/PORT='; then
  sim_out=$(mktemp)
  # Without a type it is an A4-D3-80 holding a new configuration.
  "$build/tools/devsim/kx-devsim" --protocol 5 --password 1234 >"$sim_out" &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -f "$sim_out"' EXIT
  for _ in $(seq 50); do [ -s "$sim_out" ] && break; sleep 0.1; done
  port=$(head -n1 "$sim_out")
  echo "kx-devsim serves a device on $port (login password 1234)"
  args+=("/PORT=$port")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No display: an unattended run reporting the exit code (1 done, 2 failed, 3 cancelled): the
  # bundled A4-D3-80 sample written into the simulated device, or a connection to a device of yours.
  set +e
  if [ -n "$sim_pid" ]; then
    QT_QPA_PLATFORM=offscreen timeout 300 "$program" "${args[@]}" "/WRITE=$PWD/samples/A4-D3-80.xml" /PASSWORD=1234
  else
    QT_QPA_PLATFORM=offscreen timeout 300 "$program" "${args[@]}" /READ= /PASSWORD=1234
  fi
  code=$?
  case $code in
    1) meaning="done" ;; 2) meaning="failed" ;; 3) meaning="interrupted" ;; 124) meaning="timed out" ;; *) meaning="unexpected" ;;
  esac
  echo "KXInit exit code: $code ($meaning)"
  exit 0
fi
"$program" "${args[@]}"
