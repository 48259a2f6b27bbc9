#!/usr/bin/env bash
# End to end on an X display (run under xvfb-run): the built wizard, driven by its keys, saves the
# configuration of a KXA7 for a new user and, the write declined, starts KXInit from its own folder on
# the file; KXInit /PORT=<pty> /WRITE2=<file> then writes that file into kx-devsim serving an A4-D3-80
# (a protocol 5 device, login password 1234), and /WRITE=<file> ends with exit code 1.
# Usage: wizard_e2e.sh WIZARD KXINIT KX-DEVSIM
set -uo pipefail
wizard=$1 kxinit=$2 devsim=$3
here=$(cd "$(dirname "$0")" && pwd)
drive="python3 $here/xdrive.py"
if ! python3 -c 'import ctypes.util, sys; sys.exit(0 if ctypes.util.find_library("Xtst") else 1)'; then
  echo "no XTEST library: skipped"; exit 77
fi
tmp=$(mktemp -d)
sim_pid="" tool_pid="" wizard_pid=""
cleanup() {
  for p in $wizard_pid $tool_pid $sim_pid; do kill "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  $drive list -
  # The screen at the failure, for whoever looks into it.
  [ -n "${KX_SCREENSHOT_DIR:-}" ] && $drive shot "$KX_SCREENSHOT_DIR/wizard-e2e-failure.png"
  for f in "$tmp"/*.log; do echo "--- $f"; tail -n 20 "$f"; done
  exit 1
}

# Settings, documents and the tool's language live in the temporary folder.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_CONFIG_DIRS=$tmp/machine
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ZEL s.r.o." "$tmp/documents"
echo "XDG_DOCUMENTS_DIR=\"$tmp/documents\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"
printf '[Options]\nGeneral\\Language=English\nFirstTime=0\n' >"$XDG_CONFIG_HOME/ZEL s.r.o./KX Init.ini"
export QT_QPA_PLATFORM=xcb

"$wizard" /DEV=KXA7 >"$tmp/wizard.log" 2>&1 &
wizard_pid=$!
title="KXA7 - First configuration"
$drive wait "$title" 60 || fail "the wizard did not show"
# Welcome -> user: the phone number, typed after a blank; -> output file (the proposal) -> finish;
# the write declined.
$drive keys "$title" alt+n space =420123 alt+n alt+n alt+f || fail "driving the wizard"
$drive keys "Are you sure?" Escape || fail "no write question"
for _ in $(seq 100); do kill -0 "$wizard_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$wizard_pid" 2>/dev/null && fail "the wizard did not finish"
wait "$wizard_pid"; code=$?; wizard_pid=""
[ "$code" = 0 ] || fail "the wizard ended with $code"
file="$tmp/documents/ZEL/KX Init/kxa7_my_configuration.xml"
[ -f "$file" ] || fail "no configuration saved"
grep -q 'phone="420123"' "$file" || fail "the phone number is not in the file"
grep -q 'code="9573"' "$file" || fail "the access code is not in the file"
# The tool the wizard started shows the file; asked to close, it goes.
$drive wait "KX Init" 60 || fail "the wizard started no KXInit"
# A close asked for while the window still loads the file may be put off: asked again until it goes.
for _ in $(seq 30); do
  $drive close "KX Init" || fail "closing the started KXInit"
  $drive gone "KX Init" 2 2>/dev/null && break
done
$drive gone "KX Init" 1 || fail "the started KXInit stays"

"$devsim" --protocol 5 --password 1234 --save "$tmp/memory.bin" >"$tmp/devsim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -s "$tmp/devsim.log" ] && break; sleep 0.1; done
port=$(head -n1 "$tmp/devsim.log")
[ -n "$port" ] || fail "kx-devsim did not start"

KXINIT_DEBUG_NOTES=1 "$kxinit" "/PORT=$port" "/WRITE2=$file" /PASSWORD=1234 >"$tmp/kxinit.log" 2>&1 &
tool_pid=$!
for _ in $(seq 600); do grep -q "write ended" "$tmp/kxinit.log" && break; sleep 0.2; done
grep -q "write ended" "$tmp/kxinit.log" || fail "KXInit did not write"
# Closing: the result's message window goes, the main window then asks whether to save the
# configuration into its default file, which is answered No.
windows() { $drive list - | grep -c 'KX Init'; }
# Until the number of the tool's windows differs from $1 or the tool has ended (at most 5 s).
changed() { for _ in $(seq 25); do kill -0 "$tool_pid" 2>/dev/null || return 0; [ "$(windows)" != "$1" ] && return 0; sleep 0.2; done; return 1; }
# The result's message window stands over the main window once the write has ended.
for _ in $(seq 25); do [ "$(windows)" -ge 2 ] && break; sleep 0.2; done
for _ in $(seq 10); do
  kill -0 "$tool_pid" 2>/dev/null || break
  n=$(windows)
  if [ "$n" -le 1 ]; then
    $drive close "KX Init"
  else
    $drive keys "KX Init" alt+n
    changed "$n" || { kill -0 "$tool_pid" 2>/dev/null && $drive close "KX Init"; }
  fi
  changed "$n"
done
kill -0 "$tool_pid" 2>/dev/null && fail "KXInit did not close"
wait "$tool_pid"; code=$?; tool_pid=""
# The user stays open after /WRITE2=, so its exit code tells nothing; the device's memory does.
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null; sim_pid=""
grep -aq "Jan Nov" "$tmp/memory.bin" || fail "the sample user is not in the device"
# The number typed after a blank is the user's: 6 digits, national, 42 01 23 as semi-octets.
python3 -c 'import sys; sys.exit(bytes.fromhex("0681241032") not in open(sys.argv[1], "rb").read())' "$tmp/memory.bin" ||
  fail "the user's phone number is not in the device"
grep -aq "MY STATION" "$tmp/memory.bin" || fail "the station name is not in the device"

# Unattended, the same file ends the run with exit code 1.
"$devsim" --protocol 5 --password 1234 >"$tmp/devsim2.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -s "$tmp/devsim2.log" ] && break; sleep 0.1; done
port=$(head -n1 "$tmp/devsim2.log")
timeout 200 "$kxinit" "/PORT=$port" "/WRITE=$file" /PASSWORD=1234 >"$tmp/kxinit2.log" 2>&1
code=$?
[ "$code" = 1 ] || fail "KXInit /WRITE= ended with $code, not 1"
echo "the wizard's configuration was written into kx-devsim (exit code 1)"
