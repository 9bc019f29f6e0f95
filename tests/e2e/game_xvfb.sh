#!/usr/bin/env bash
# The game under an X server with a window manager, driven as a player would.
# Usage: game_xvfb.sh GAME SHOTDIR WAY
#   keys:  the intro is drawn; Escape leads to the menu, Enter plays the first level, Escape returns to
#          the menu and a second Escape there ends the game with exit code 0.
#   close: the window manager's close request ends the game with exit code 0.
#   level: --play-level FILE shows play at once, no launcher, intro or menu, with the level's walls in
#          view; Escape ends the game with exit code 0.
set -u
game=$(realpath "$1")
way=$3
source "$(dirname "$0")/xsession.sh"
open_run "$2" 1280x1024

# The game area of a screenshot (the window sits at the top-left, 1024 x 768 by default).
game_area() { convert "$1" -crop 1024x768+0+0 +repage "$2"; }

cd "$(dirname "$game")"

# start_game: the launcher, Enter there (the start-up settings), then the game window with its intro.
start_game() {
  : >"$screens"
  SDL_VIDEODRIVER=x11 "$game" 2>"$shots/stderr.txt" &
  pid=$!
  wid=$(run_from_launcher "$pid") || fail "the game showed no launcher, or no window after run"
  wait_screen intro || fail "no intro"
  focus "$wid"
}
# drawn NAME: a shot of a picture, not a blank or single colour (the intro's backdrop is a gradient).
drawn() {
  shot "$1"
  colours=$(distinct_colours "$shots/$1-area.png")
  [ "$colours" -ge 50 ] || fail "$1 shows $colours colours only"
}
shot() { import -window root "$shots/$1.png" && game_area "$shots/$1.png" "$shots/$1-area.png"; }
differ() {
  local n
  n=$(pixels_differ "$shots/$1-area.png" "$shots/$2-area.png")
  [ "$n" -gt 1000 ] || fail "$3 ($n pixels differ)"
}

case $way in
  keys)
    # The intro moves on by itself after a few seconds; where it did so before the Escape came, that Escape
    # ended the game from the menu, and the game starts again.
    for try in 1 2 3; do
      start_game
      by=$(key_at_intro Escape) || fail "the intro stayed after Escape"
      [ "$by" = key ] && break
      wait_exit "$pid" 20
      [ "$try" -lt 3 ] || fail "the intro moved on by itself before the key came, three times"
    done
    kill -0 "$pid" 2>/dev/null || fail "the game ended on the first Escape (the intro's)"
    drawn menu
    xdotool key Return
    wait_screen game || fail "Enter in the menu did not start play"
    shot play
    differ menu play "the play screen looks like the menu"
    xdotool key Escape
    wait_screen menu || fail "Escape in play did not open the menu"
    kill -0 "$pid" 2>/dev/null || fail "Escape in play ended the game instead of opening the menu"
    xdotool key Escape
    ;;
  level)
    declare -A ahead
    # 30 wide, 80 deep, the snake at the bottom facing a wall of eleven bricks six rows ahead; and the
    # same level without the wall.
    walled=$shots/walled.lvl open=$shots/open.lvl
    # Records are column, row, kind: 1 a wall, -1 the start.
    printf '30\r\n80\r\n' | tee "$open" >"$walled"
    for x in $(seq 10 20); do printf '%d\r\n72\r\n1\r\n' "$x" >>"$walled"; done
    printf '15\r\n78\r\n-1\r\n' | tee -a "$open" >>"$walled"
    for level in open walled; do
      : >"$screens"
      play_at_once "$shots/stderr.txt" "$game" --play-level "${!level}" || fail "$level.lvl: play did not show at once"
      wid=$playwin
      # Paused, so the picture holds still however long the screenshot takes.
      focus "$wid"
      xdotool key p
      wait_screen paused || fail "$level.lvl: P did not pause"
      shot "$level"
      # Share of bright pixels on the field ahead of the snake: the dark glass floor, or a row of bricks.
      ahead[$level]=$(convert "$shots/$level-area.png" -crop 560x260+232+50 +repage -colorspace gray -threshold 35% \
        -format '%[fx:mean]' info:)
      xdotool key Escape
      wait_exit "$pid" 20
      code=$?
      [ "$code" -eq 0 ] || fail "$level.lvl: exit code $code after Escape (124: it did not end)"
      ! grep -q -e intro -e menu "$screens" || fail "$level.lvl: more than play showed: $(cat "$screens")"
    done
    awk -v o="${ahead[open]}" -v w="${ahead[walled]}" 'BEGIN { exit !(w > o + 0.05) }' ||
      fail "the wall is not drawn ahead of the snake (bright share ${ahead[walled]}, open level ${ahead[open]})"
    [ ! -s "$shots/stderr.txt" ] || fail "unexpected output on stderr"
    echo "ok: play at once, the wall in view, Escape ends it; screenshots in $shots"
    exit 0
    ;;
  close)
    start_game
    drawn intro
    wmctrl -i -c "$wid"
    ;;
  *) fail "unknown way $way" ;;
esac

wait_exit "$pid" 20
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
[ ! -s "$shots/stderr.txt" ] || fail "unexpected output on stderr"
echo "ended with exit code 0; screenshots in $shots"
