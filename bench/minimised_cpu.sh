#!/usr/bin/env bash
# Processor use of the game on its menu, shown and then minimised, under Xvfb + openbox.
# Usage: bench/minimised_cpu.sh GAME [SECONDS]   (GAME: a built vorlix beside its data, e.g. build/data/vorlix)
# Prints the share of one processor (utime + stime from /proc/PID/stat) over SECONDS (default 20) each way.
set -u
game=$(realpath "$1")
seconds=${2:-20}
source "$(dirname "$0")/../tests/e2e/xsession.sh"
source "$(dirname "$0")/cpu_share.sh"
start_xsession 1280x1024 || exit 1
copy=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null; rm -rf "$copy"; end_xsession' EXIT
cp -r "$(dirname "$game")/." "$copy"
cd "$copy"
export SDL_AUDIODRIVER=dummy
SDL_VIDEODRIVER=x11 ./vorlix 2>/dev/null &
pid=$!
wid=$(run_from_launcher "$pid") || fail "no game window after run"
focus "$wid"
xdotool key Return  # past the intro, to the menu
sleep 2

echo "shown:     $(share "$seconds") % of one processor over ${seconds} s"
xdotool windowminimize --sync "$wid"
xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || fail "the window manager did not minimise it"
sleep 1
echo "minimised: $(share "$seconds") % of one processor over ${seconds} s"
kill -0 "$pid" 2>/dev/null || fail "the game ended while minimised"
