#!/usr/bin/env bash
# Reads the whole memory of an A4-D3-80 (4 KiB, the most the A4 module lays out) from kx-devsim on a
# pseudo-terminal, the simulator pacing its replies at the line's speed, for protocols 3 and 5 at 19200
# and 115200 baud, through the controller and the A4 module as the program runs them: on a connection
# made first, and (at 115200) asked for while disconnected, timed from the connection's end. Prints each time
# against the line's limit (the characters the device really sent during the read, at baud/10 a
# second) and against the in-process protocol benchmark (8 KiB over a simulated line on a simulated
# clock, halved to 4 KiB). JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX_BENCH=ON -DKX_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target bench_e2e_read bench_protocol kx-devsim >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/bench_e2e_read" --benchmark_format=json >"$out/e2e.json"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_protocol" --benchmark_filter='BM_Read8KiB(_Protocol5)?/' \
  --benchmark_format=json >"$out/inproc.json"
python3 - "$out/e2e.json" "$out/inproc.json" <<'PY'
import json, sys
e2e = json.load(open(sys.argv[1]))["benchmarks"]
inproc = {b["name"]: b for b in json.load(open(sys.argv[2]))["benchmarks"]}
print(f"{'protocol':>8} {'baud':>7} {'read asked':>12} {'e2e ms':>9} {'chars/B':>8} {'limit ms':>9} {'vs limit':>9} {'in-proc ms':>11} {'vs in-proc':>11}")
print(f"{'':>8} {'':>7} {'':>12} {'(4 KiB)':>9} {'(wire)':>8} {'(4 KiB)':>9} {'':>9} {'(8 KiB / 2)':>11}")
for b in e2e:
    if b.get("error_occurred"):
        print(b["name"], "failed:", b.get("error_message"))
        continue
    _, protocol, baud, asked = b["name"].split("/")[:4]
    asked = "disconnected" if asked == "1" else "connected"
    key = ("BM_Read8KiB" if protocol == "3" else "BM_Read8KiB_Protocol5") + "/" + baud + "/iterations:1/manual_time"
    ref = inproc.get(key, {}).get("sim_ms")
    if ref:
        ref = ref * b["bytes"] / 8192
    wall, limit = b["wall_ms"], b["limit_ms"]
    vs_ref = f"{(wall / ref - 1) * 100:+10.1f}%" if ref else "        n/a"
    ref_text = f"{ref:11.0f}" if ref else "        n/a"
    cpb = b.get("chars_per_byte", 0)
    print(f"{protocol:>8} {baud:>7} {asked:>12} {wall:9.0f} {cpb:8.2f} {limit:9.0f} {(wall / limit - 1) * 100:+8.1f}% {ref_text} {vs_ref}")
PY
