#!/usr/bin/env bash
# scripts/run-tests.sh <jobs> [ctest options...]: runs every CTest entry of the build folder it is called in.
# The entries labelled "waits" mostly wait on a line or a timer; they run beside the others, so that
# they do not hold a core's turn while the computing entries queue. Exits non-zero when any fails.
# The test executables' entries carry time limits of their own (cmake/KxListSuites.cmake); --timeout
# is the limit of the others (fuzz replays, scripts).
set -uo pipefail
jobs=$1
shift
waits_log=$(mktemp)
# The review pictures (label "screenshots") are made on request only: ctest -L screenshots.
ctest -L waits -LE screenshots -j "$jobs" --timeout 300 --output-on-failure "$@" >"$waits_log" 2>&1 &
waiting=$!
# The others still wait now and then on a pty or kx-devsim (a third of their time on two cores):
# one entry more than cores keeps the cores busy.
ctest -LE 'waits|screenshots' -j "$((jobs + 1))" --timeout 300 --output-on-failure "$@"
status=$?
wait "$waiting" || status=1
echo "--- the entries that wait on a line or a timer ---"
cat "$waits_log"
rm -f "$waits_log"
exit $status
