#!/usr/bin/env bash
# A fatal data error as a player started from the desktop meets it, under Xvfb + openbox.
# Usage: game_error_xvfb.sh GAME SHOTDIR
# A copy of the data folder whose levels/intro.lvl holds a value that is not a number: "run", Enter on the
# intro, Enter on "play"; a message window of dialog type names the file, the line and error 106, Enter
# dismisses it, and the game exits 106 with the same line on stderr. The launcher, hidden during play, shows
# again in the game window's place with its "loading" picture below the message, not a stale piece of the game's.
set -u
game=$(realpath "$1")
source "$(dirname "$0")/xsession.sh"
open_run "$2" 1280x1024

copy=$(mktemp -d)
trap 'rm -rf "$copy"; end_xsession' EXIT
cp -r "$(dirname "$game")/." "$copy"
printf '22\r\n15\r\n9\r\n4x\r\n-1\r\n' >"$copy/levels/intro.lvl"
cd "$copy"
SDL_VIDEODRIVER=x11 ./vorlix 2>"$shots/stderr.txt" &
pid=$!

step="run in the launcher"
wid=$(run_from_launcher "$pid") || fail "no launcher, or no game window after run"
# The launcher is out of sight while the game window shows; it stands centred on the screen.
lx=$(((1280 - 170) / 2)) ly=$(((1024 - 316) / 2))
step="Enter on the intro, Enter on \"play\""
focus "$wid"
# Where the intro moved on by itself before the key, that Enter already chose "play".
by=$(key_at_intro Return) || fail "the menu did not show"
[ "$by" = self ] || xdotool key Return
step="the message window"
dialog=""
wait_until 20 dialog_of >/dev/null || { import -window root "$shots/no-dialog.png"; fail "no window of dialog type"; }
dialog=$(dialog_of)
kill -0 "$pid" 2>/dev/null || fail "the game ended before the message was dismissed"
import -window root "$shots/dialog.png"
step="the launcher below the message"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
launcher_drawn "$shots/dialog.png" "$lx" "$ly" $((Y + HEIGHT + 40 - ly)) || fail "the launcher is not drawn below the message"
grep -q 'levels/intro.lvl, line 4: "4x" is not a number (I/O error 106)' "$shots/stderr.txt" ||
  fail "stderr does not name the error before the message is dismissed"
# The game window stood on top of everything; it must not cover the message.
if xdotool search --onlyvisible --name '^Vorlix$' 2>/dev/null | grep -qx "$wid"; then fail "the game window still shows"; fi
step="Enter dismisses the message"
focus "$dialog"
xdotool key Return
wait_exit "$pid" 20
code=$?
[ "$code" -eq 106 ] || fail "exit code $code, not 106"
[ "$(grep -c . "$shots/stderr.txt")" -eq 1 ] || fail "stderr holds more than the one error line"
echo "message shown, dismissed with Enter, exit code 106; screenshots in $shots"
