#!/usr/bin/env bash
# The game under an X server with a window manager, driven as a player would.
# Usage: game_xvfb.sh GAME SHOTDIR WAY
#   keys:  the intro is drawn; Escape leads to the menu, Enter plays the first level, Escape returns to
#          the menu and a second Escape there ends the game with exit code 0.
#   close: the window manager's close request ends the game with exit code 0.
set -u
game=$(realpath "$1")
shots=$2
way=$3
source "$(dirname "$0")/xsession.sh"
mkdir -p "$shots"
start_xsession 1280x1024 || exit 1

# The game area of a screenshot (the window sits at the top-left, 1024 x 768 by default).
game_area() { convert "$1" -crop 1024x768+0+0 +repage "$2"; }

cd "$(dirname "$game")"
# Sound runs on SDL's silent dummy device, so no machine's sound card (or lack of one) shows here.
export SDL_AUDIODRIVER=dummy
SDL_VIDEODRIVER=x11 "$game" 2>"$shots/stderr.txt" &
pid=$!
# The launcher comes first; Enter there runs the game with the start-up settings.
wid=$(run_from_launcher "$pid") || fail "the game showed no launcher, or no window after run"
sleep 1.5
kill -0 "$pid" 2>/dev/null || fail "the game ended on its own"
import -window root "$shots/intro.png"
game_area "$shots/intro.png" "$shots/intro-area.png"
# The intro's backdrop is a gradient: a black or single-colour picture means nothing was drawn.
colours=$(distinct_colours "$shots/intro-area.png")
[ "$colours" -ge 50 ] || fail "intro shows $colours colours only"

case $way in
  keys)
    xdotool windowactivate --sync "$wid"
    xdotool key Escape
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the game ended on the first Escape (the intro's)"
    import -window root "$shots/menu.png"
    game_area "$shots/menu.png" "$shots/menu-area.png"
    changed=$(compare -metric AE -fuzz 2% "$shots/intro-area.png" "$shots/menu-area.png" null: 2>&1)
    [ "${changed%%.*}" -gt 1000 ] || fail "the menu looks like the intro ($changed pixels differ)"
    xdotool key Return
    sleep 1.5
    import -window root "$shots/play.png"
    game_area "$shots/play.png" "$shots/play-area.png"
    changed=$(compare -metric AE -fuzz 2% "$shots/menu-area.png" "$shots/play-area.png" null: 2>&1)
    [ "${changed%%.*}" -gt 1000 ] || fail "Enter in the menu did not start play ($changed pixels differ)"
    xdotool key Escape
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "Escape in play ended the game instead of opening the menu"
    xdotool key Escape
    ;;
  close)
    wmctrl -i -c "$wid"
    ;;
  *) fail "unknown way $way" ;;
esac

wait_exit "$pid" 20
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
[ ! -s "$shots/stderr.txt" ] || fail "unexpected output on stderr"
echo "ended with exit code 0; screenshots in $shots"
