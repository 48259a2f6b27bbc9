#!/usr/bin/env bash
# Runs a command on an X display of its own with a window manager (openbox), as the program runs on
# a desktop: Qt's xcb platform, WM_TRANSIENT_FOR, stacking and frames as a user's desktop has them.
# Exit 77 (skipped) where Xvfb, openbox or xprop is missing.
set -u
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
# Set before the trap: a start that fails still ends the server and removes the folder.
wm="" server=""
trap 'for p in $wm $server; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# A home of its own: the window manager's settings and the program's stay apart from the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }
QT_QPA_PLATFORM=xcb "$@"
