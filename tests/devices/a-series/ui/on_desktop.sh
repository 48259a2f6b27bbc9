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
# A home of its own: the window manager's settings and the program's stay apart from the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
# One try at a server and its window manager. On a machine starting many servers at once a start
# now and then fails (the manager cannot open the display it was given): the next try starts afresh.
start_desktop() {
  : >"$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  server=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 100); do managed && return 0; kill -0 "$wm" 2>/dev/null || break; sleep 0.1; done
  echo "openbox did not start on $DISPLAY"; cat "$work/openbox.log" "$work/xvfb.log"
  return 1
}
for try in 1 2 3; do
  start_desktop && break
  for p in $wm $server; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  wm="" server=""
  [ "$try" = 3 ] && exit 1
done
QT_QPA_PLATFORM=xcb "$@"
