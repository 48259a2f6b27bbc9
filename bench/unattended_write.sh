#!/usr/bin/env bash
# Times an unattended write of the bundled A4-D3-80 sample (KXInit /PORT=<pty> /WRITE=<sample>) into
# kx-devsim serving a protocol 5 device, the simulator pacing its replies at the line's speed. Each
# run is taken apart by the steps the program prints with its developer notes on (KXINIT_DEBUG_NOTES=1):
# process start, window, configuration loaded, detection, login, write, logout, close, process end.
# Prints the median time of each step (from the process start and from the step before) over RUNS
# runs, and the whole run's median, minimum and maximum.
#   RUNS=<n> (default 10), BAUD=<rate> (default 115200), JOBS=<n> parallel compiles (default: every core),
#   BUILD=<dir> a build to use as it is (default: build/release, configured and built here).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-10}
baud=${BAUD:-115200}
build=${BUILD:-}
if [ -z "$build" ]; then
  build=build/release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX_TESTS=OFF >/dev/null
  ./scripts/fresh-autogen.sh "$build"
  cmake --build "$build" -j "${JOBS:-$(nproc)}" --target KXInit kx-devsim >/dev/null
fi
python3 - "$build" "$runs" "$baud" "$PWD/samples/A4-D3-80.xml" <<'PY'
import os, statistics, subprocess, sys, tempfile, time

build, runs, baud, sample = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
program = os.path.join(build, "app/kxinit/KXInit")
devsim = os.path.join(build, "tools/devsim/kx-devsim")


def one_run(home):
    # A settings folder of its own: the run neither reads nor changes the user's.
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=home,
               QT_QPA_PLATFORM="offscreen", KXINIT_DEBUG_NOTES="1")
    sim = subprocess.Popen([devsim, "--protocol", "5", "--password", "1234", "--pace", baud],
                           stdout=subprocess.PIPE, text=True, env=env)
    try:
        port = sim.stdout.readline().strip()
        start = time.monotonic()
        run = subprocess.run([program, "/PORT=" + port, "/WRITE=" + sample, "/PASSWORD=1234"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace", env=env)
        end = time.monotonic()
    finally:
        sim.terminate()
        sim.wait()
    steps, seen = [("process started", 0.0)], {}
    for line in run.stderr.splitlines():
        parts = line.split(" ", 2)
        if len(parts) != 3 or parts[0] != "step":
            continue
        name = parts[2]
        seen[name] = seen.get(name, 0) + 1
        if seen[name] > 1:
            name += " #%d" % seen[name]
        steps.append((name, float(parts[1]) - start * 1000))
    steps.append(("process ended", (end - start) * 1000))
    return run.returncode, steps


order, times, wholes, codes = [], {}, [], []
for i in range(runs):
    with tempfile.TemporaryDirectory() as home:
        code, steps = one_run(home)
    codes.append(code)
    wholes.append(steps[-1][1])
    previous = None
    for name, at in steps:
        if name not in times:
            # A step not seen before goes after the step it followed in this run.
            order.insert(order.index(previous) + 1 if previous else 0, name)
        times.setdefault(name, []).append(at)
        previous = name

print(f"unattended write of {os.path.basename(sample)} at {baud} baud, {runs} runs, exit codes {sorted(set(codes))}")
print(f"{'step (median)':<28} {'at ms':>8} {'+ms':>8}")
last = 0.0
for name in order:
    at = statistics.median(times[name])
    note = "" if len(times[name]) == runs else f"  (in {len(times[name])} runs)"
    print(f"{name:<28} {at:8.0f} {at - last:8.0f}{note}")
    last = at
print(f"whole run: median {statistics.median(wholes):.0f} ms, min {min(wholes):.0f}, max {max(wholes):.0f}")
if set(codes) != {1}:
    sys.exit("a run did not end with exit code 1 (done)")
PY
