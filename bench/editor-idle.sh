#!/usr/bin/env bash
# Processor use of the editor left alone at its default size under Xvfb + openbox: with the demo snake
# crawling, with it paused (Space), and minimised.
# Usage: bench/editor-idle.sh PLOTWICK [SECONDS]   (PLOTWICK: a built editor, e.g. build/editor/plotwick)
# Prints the share of one processor (utime + stime from /proc/PID/stat) over SECONDS (default 20) each way,
# then what the editor wrote to stderr, if anything.
set -u
editor=$(realpath "$1")
seconds=${2:-20}
source "$(dirname "$0")/../tests/e2e/xsession.sh"
source "$(dirname "$0")/cpu_share.sh"
start_xsession 1280x1024 || exit 1
err=$(mktemp)
home=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null; rm -rf "$err" "$home"; end_xsession' EXIT
HOME=$home XDG_RUNTIME_DIR=$home XDG_STATE_HOME=$home/state "$editor" 2>"$err" &
pid=$!
# By its caption: the views are windows of the editor too.
wid=$(wait_for_window "$pid" "^Untitled") || fail "no editor window"
xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 3  # past the start: textures made, first frames drawn

echo "size:      $(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')"
echo "running:   $(share "$seconds") % of one processor over ${seconds} s"
xdotool key --window "$wid" space
sleep 1
echo "paused:    $(share "$seconds") % of one processor over ${seconds} s"
xdotool key --window "$wid" space
xdotool windowminimize --sync "$wid"
xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || fail "the window manager did not minimise it"
sleep 1
echo "minimised: $(share "$seconds") % of one processor over ${seconds} s"
kill -0 "$pid" 2>/dev/null || fail "the editor ended while minimised"
if [ -s "$err" ]; then
  echo "stderr:"
  cat "$err"
fi
