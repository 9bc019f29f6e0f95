#!/usr/bin/env bash
# The game from its launcher on, under an X server with a window manager, driven as a player would.
# Usage: launcher_xvfb.sh GAME SHOTDIR WAY
#   escape:     Escape in the launcher ends the program with exit code 0 and no game window.
#   play:       "800 x 600" and "run" clicked; the 800 x 600 game window shows the intro, Enter the menu,
#               Enter plays level 1, arrows steer, P pauses ("game paused"), Escape returns to the menu,
#               "exit" ends the program with exit code 0.
#   close:      with the game window minimised during play the launcher stays out of sight; the window
#               manager's close request then ends the program with exit code 0.
#   fullscreen: with "fullscreen" checked the screen shows the chosen mode during play (or, where the X
#               server cannot switch modes, the game window covers the screen); the mode is the original
#               one after the exit.
#   help:       "help" in the menu asks the desktop to open help.html (a stand-in xdg-open records it).
# Whichever way, once the game window shows the launcher's window is out of sight.
# Screenshots stay in SHOTDIR; a failure names its step.
set -u
game=$(realpath "$1")
way=$3
source "$(dirname "$0")/xsession.sh"
screen=1280x1024
open_run "$2" $screen

step="start"
# shot NAME: the whole screen, and the game's area of it (AREA, WxH+X+Y) as NAME-area.png.
area=1024x768+0+0
shot() {
  import -window root "$shots/$1.png" 2>/dev/null || return 1
  convert "$shots/$1.png" -crop "$area" +repage "$shots/$1-area.png"
}
# drawn NAME: a shot whose game area shows a picture (a gradient, a field), not a blank or single colour.
drawn() {
  shot "$1" && [ "$(distinct_colours "$shots/$1-area.png")" -ge 50 ]
}
# changed NAME FROM [PIXELS]: a shot whose game area differs from FROM's in more than PIXELS (1000) pixels.
changed() {
  shot "$1" && [ "$(pixels_differ "$shots/$2-area.png" "$shots/$1-area.png")" -gt "${3:-1000}" ]
}
# Bright pixels in a band of a game-area shot: bright NAME WIDTH HEIGHT TOP THRESHOLD.
bright() {
  convert "$shots/$1-area.png" -crop "$2x$3+0+$4" +repage -colorspace Gray -threshold "$5" \
    -format '%[fx:round(mean*w*h)]' info:
}
# The play screen's top HUD bar ends in a light line across the window, a ninth of the height down.
hud_line() { bright "$1" "$gw" 3 $((gh / 9 - 1)) 60%; }
# menu NAME: a shot of the menu: its item rows low in the picture, and no HUD line.
menu() { shot "$1" && [ "$(bright "$1" "$gw" $((gh / 10)) $((gh * 85 / 100)) 30%)" -ge 1000 ] && [ "$(hud_line "$1")" -lt 100 ]; }
# playing NAME: a shot of the play screen, its HUD line drawn.
playing() { shot "$1" && [ "$(hud_line "$1")" -ge $((gw * 7 / 8)) ]; }
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended on its own"; }
current_mode() { xrandr 2>/dev/null | awk '/\*/ {print $1; exit}'; }

roomy_data "$(dirname "$game")" "$shots/data"
cd "$shots/data"
if [ "$way" = help ]; then
  # The desktop's opener, as SDL runs it: our stand-in records what it was asked to open.
  mkdir -p "$shots/bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$shots/opened.txt" >"$shots/bin/xdg-open"
  chmod +x "$shots/bin/xdg-open"
  export PATH="$shots/bin:$PATH"
fi
original_mode=$(current_mode)
SDL_VIDEODRIVER=x11 "$game" 2>"$shots/stderr.txt" &
pid=$!

step="the launcher shows"
launcher=$(wait_for_window "$pid" '^Vorlix - ') || fail "no launcher window"
eval "$(xdotool getwindowgeometry --shell "$launcher")"
lx=$X ly=$Y
[ "$WIDTH" = 170 ] && [ "$HEIGHT" = 316 ] || fail "launcher is ${WIDTH}x$HEIGHT"
read -r sw sh <<<"${screen/x/ }"
[ "$lx" = $(((sw - 170) / 2)) ] && [ "$ly" = $(((sh - 316) / 2)) ] || fail "launcher not centred: at $lx,$ly"
area="170x316+$lx+$ly"
wait_until 20 drawn launcher || fail "the launcher is blank"
focus "$launcher"
# click Y: a click at the launcher's y, x across its width.
click() { xdotool mousemove $((lx + 80)) $((ly + $1)) click 1; }

launcher_hidden() { ! xwininfo -id "$launcher" | grep -q 'Map State: IsViewable'; }
# no_launcher: while the game window shows, no "loading" box stays below or beside it.
no_launcher() {
  step="the launcher out of sight $1"
  wait_until 10 launcher_hidden || fail "the launcher still shows"
}

# intro_then_menu: the launcher gone, the game window's intro is drawn; Enter there opens the menu.
intro_then_menu() {
  no_launcher "once the game window shows"
  step="the intro shows"
  wait_until 60 grep -q '^intro ' "$screens" || fail "no intro"
  # On a loaded machine the intro may have moved on by itself already: then there is no intro to look at.
  if [ "$(screen_now)" = intro ]; then
    wait_until 20 drawn intro || [ "$(screen_now)" != intro ] || fail "the intro is not drawn"
  fi
  step="Enter opens the menu"
  focus "$gamewin"
  menu_after_intro || fail "the menu did not show"
  wait_until 20 menu menu || fail "the menu is not drawn"
}

# start_play WIDTH HEIGHT: after "run", the game window at that size, its intro drawn, then Enter (menu)
# and Enter ("play") start level 1.
start_play() {
  step="the game window opens"
  gamewin=$(wait_for_window "$pid" '^Vorlix$') || fail "no game window"
  gw=$1 gh=$2
  area="$1x$2+0+0"
  intro_then_menu
  step="Enter on \"play\" starts level 1"
  xdotool key Return
  wait_screen game || fail "play did not start"
  wait_until 20 playing play || fail "the play screen is not drawn"
  launcher_hidden || fail "the launcher shows again during play"
  alive
}

case $way in
  escape)
    step="Escape in the launcher"
    xdotool key Escape
    ;;

  play)
    # The one click on the launcher while another window has the focus both focuses and chooses.
    step="another window takes the focus"
    xmessage -geometry +0+0 "another window" &
    wait_until 20 xdotool search --onlyvisible --class xmessage >/dev/null || fail "no other window"
    focus "$(xdotool search --onlyvisible --class xmessage | head -n 1)"
    step="click \"800 x 600\" once"
    cp "$shots/launcher-area.png" "$shots/before-area.png"
    click 88
    wait_until 10 changed chosen before 40 || fail "the launcher did not redraw the choice"
    step="click \"run\""
    click 275
    start_play 800 600
    eval "$(xdotool getwindowgeometry --shell "$gamewin")"
    [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "game window is ${WIDTH}x$HEIGHT"
    # The field under its HUD bars: a textured picture with many colours.
    [ "$(distinct_colours "$shots/play-area.png")" -ge 200 ] || fail "the play screen shows few colours"
    # The snake runs on its own and a slow machine gives the player little time: steer, then pause at once.
    step="arrow keys steer"
    xdotool key Left Up
    step="P pauses"
    xdotool key p
    wait_screen paused || fail "the game did not pause"
    changed paused play || fail "nothing moved"
    playing paused || fail "the play screen went away"
    alive
    # While paused nothing moves: two pictures a moment apart show the same field (the fps counter above
    # it still counts).
    shot paused-again || fail "no screenshot"
    for name in paused paused-again; do convert "$shots/$name-area.png" -crop 800x440+0+80 +repage "$shots/$name-field.png"; done
    moved=$(pixels_differ "$shots/paused-field.png" "$shots/paused-again-field.png")
    [ "$moved" -lt 50 ] || fail "the paused game still moves ($moved pixels)"
    # "game paused" is printed large in mid grey from x 50 with its baseline at a quarter of the height.
    greys() {
      convert "$1" -crop 500x90+40+$((600 / 4 - 70)) +repage -fuzz 4% -fill white -opaque '#808080' \
        -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:
    }
    before=$(greys "$shots/play-area.png")
    after=$(greys "$shots/paused-area.png")
    [ "$after" -ge $((before + 300)) ] || fail "no \"game paused\" in its region ($before grey pixels before, $after paused)"
    step="Escape returns to the menu"
    xdotool key Escape
    wait_screen menu || fail "the menu did not come back"
    wait_until 10 menu menu-again || fail "the menu is not drawn"
    alive
    step="Down from \"continue\" to \"exit\", Enter"
    xdotool key Down Down Down Down Return
    ;;

  close)
    xdotool key Return
    start_play 1024 768
    step="the launcher under the minimised game window"
    xdotool windowminimize "$gamewin"
    wait_until 10 bash -c "xwininfo -id $gamewin | grep -q 'Map State: IsUnMapped'" || fail "the game window was not minimised"
    launcher_hidden || fail "the launcher shows behind the minimised game window"
    step="the window manager's close request"
    wmctrl -i -c "$gamewin"
    ;;

  fullscreen)
    step="check \"fullscreen\" and \"800 x 600\""
    cp "$shots/launcher-area.png" "$shots/before-area.png"
    click 128
    click 88
    wait_until 10 changed chosen before 80 || fail "the launcher did not redraw the choices"
    click 275
    step="the game window opens"
    # Watched without pause, so the first look comes the moment the window shows: loading must be over and
    # the intro drawn by then, not an empty window.
    end=$((SECONDS + 60))
    until gamewin=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Vorlix$' 2>/dev/null | head -n 1) &&
        [ -n "$gamewin" ]; do
      [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null || fail "no game window"
    done
    import -window root "$shots/first.png"
    step="the screen mode during play"
    if xrandr 2>/dev/null | grep -qE '^ +800x600 '; then
      wait_until 20 bash -c '[ "$(xrandr | awk "/\*/ {print \$1; exit}")" = 800x600 ]' ||
        fail "the screen mode is $(current_mode), not 800x600"
      area=800x600+0+0 gw=800 gh=600
    else
      # The X server offers no 800 x 600 mode: the window covers the screen at its own mode instead.
      covers() {
        eval "$(xdotool getwindowgeometry --shell "$gamewin")"
        [ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = "$sw" ] && [ "$HEIGHT" = "$sh" ]
      }
      wait_until 20 covers || fail "the game window is ${WIDTH}x$HEIGHT at $X,$Y, not covering $screen"
      [ "$(current_mode)" = "$original_mode" ] || fail "the mode changed to $(current_mode) without a switch"
      # The game's picture keeps its chosen size, centred on the screen.
      area="800x600+$(((sw - 800) / 2))+$(((sh - 600) / 2))" gw=800 gh=600
    fi
    wait_until 30 drawn fullscreen-intro || fail "the intro is not drawn"
    step="the first look at the game window"
    # The left quarter of the picture: the launcher, in the middle of the screen until it is hidden, lies clear of it.
    convert "$shots/first.png" -crop "$area" +repage -crop "$((gw / 4))x$gh+0+0" +repage "$shots/first-area.png"
    colours=$(distinct_colours "$shots/first-area.png")
    [ "$colours" -ge 50 ] || fail "the window showed before the intro was drawn ($colours colours)"
    intro_then_menu
    step="Escape in the menu"
    xdotool key Escape
    ;;

  help)
    xdotool key Return
    gamewin=$(wait_for_window "$pid" '^Vorlix$') || fail "no game window"
    area=1024x768+0+0 gw=1024 gh=768
    intro_then_menu
    step="\"help\" in the menu"
    xdotool key Down Down Down Return
    wait_until 20 test -s "$shots/opened.txt" || fail "the desktop was not asked to open anything"
    opened=$(cat "$shots/opened.txt")
    [ "$opened" = "file://$PWD/help.html" ] || fail "the desktop was asked to open \"$opened\""
    alive
    step="Escape in the menu"
    xdotool key Escape
    ;;

  *) fail "unknown way $way" ;;
esac

step="the program ends"
# No game window may appear after Escape in the launcher.
if [ "$way" = escape ]; then
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool search --all --pid "$pid" --name '^Vorlix$' >/dev/null 2>&1 && fail "a game window opened"
    sleep 0.1
  done
fi
wait_exit "$pid" 30
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
[ ! -s "$shots/stderr.txt" ] || fail "unexpected output on stderr"
if [ "$way" = fullscreen ]; then
  [ "$(current_mode)" = "$original_mode" ] || fail "the mode after exit is $(current_mode), not $original_mode"
fi
echo "ok: $way; screenshots in $shots"
