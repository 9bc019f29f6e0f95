#!/usr/bin/env bash
# The game under an X server with a window manager: it shows its window, draws the intro, Escape leads to
# the menu and a second Escape ends it with exit code 0. Usage: game_xvfb_keys.sh GAME SHOTDIR
set -u
game=$1
shots=$2
here=$(dirname "$0")
source "$here/xsession.sh"
mkdir -p "$shots"
start_xsession 1280x1024 || exit 1

cd "$(dirname "$game")"
SDL_VIDEODRIVER=x11 "$game" 2>"$shots/keys-stderr.txt" &
pid=$!
wid=$(wait_for_window "$pid") || exit 1
sleep 1.5
import -window root "$shots/intro.png"
xdotool windowactivate --sync "$wid"
xdotool key Escape
sleep 1
import -window root "$shots/menu.png"
kill -0 "$pid" 2>/dev/null || { echo "the game ended on the first Escape" >&2; exit 1; }
xdotool key Escape
wait_exit "$pid" 10
code=$?
[ "$code" -eq 0 ] || { echo "exit code $code after Escape in the menu" >&2; cat "$shots/keys-stderr.txt" >&2; exit 1; }
[ ! -s "$shots/keys-stderr.txt" ] || { echo "unexpected output on stderr:" >&2; cat "$shots/keys-stderr.txt" >&2; exit 1; }
echo "intro colours: $(distinct_colours "$shots/intro.png"), menu colours: $(distinct_colours "$shots/menu.png")"
