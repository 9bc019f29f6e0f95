#!/usr/bin/env bash
# The game under a Wayland compositor, weston nested in Xvfb, driven as a player would.
# Usage: game_wayland.sh GAME SHOTDIR WAY
#   native:            a Wayland client (SDL_VIDEODRIVER=wayland): "800 x 600" and "fullscreen" clicked in the
#                      launcher, "run"; the picture fills the 1024 x 768 output; Enter at the intro, Enter plays,
#                      P pauses and resumes; weston ended (SIGTERM): exit status 1 and one line on stderr.
#   native-launcher:   without DISPLAY (SDL then takes Wayland itself), the launcher shows; weston ended while
#                      it waits: exit status 1 and one line on stderr.
#   xwayland-launcher: through Xwayland, weston ended while the launcher waits; ten rounds.
#   xwayland-play:     through Xwayland, weston ended during play; ten rounds.
#   xwayland-fullscreen: through Xwayland, "800 x 600" and "fullscreen" clicked, "run": SDL takes the mode but
#                      weston sizes the window to its output, and the picture is scaled to fill it; Escape in
#                      play and again in the menu ends the game: exit status 0, nothing on stderr.
# Through Xwayland, the game is gone within 2 s of weston's end every round (weston takes its Xwayland
# with it), with exit status 1 and the lost display's one line.
set -u
game=$(realpath "$1")
way=$3
source "$(dirname "$0")/wayland_session.sh"
output=1024x768
open_wayland_run "$2" $output
roomy_data "$(dirname "$game")" "$shots/data"
cd "$shots/data" || fail "no data folder"

# one_line PATTERN: stderr holds exactly one line, and it matches PATTERN.
one_line() {
  [ "$(grep -c '' "$shots/stderr.txt")" -eq 1 ] && grep -Eq "$1" "$shots/stderr.txt" ||
    fail "stderr is not one line matching \"$1\": $(cat "$shots/stderr.txt")"
}
# find_launcher: $lx, $ly, the launcher's top-left on weston's output, once a screenshot shows its orange frame
# whole (170 x 316) and its picture drawn.
find_launcher() {
  local geometry w h
  weston_shot "$shots/launcher.png" || return 1
  geometry=$(convert "$shots/launcher.png" -fuzz 10% -fill black +opaque '#ff8000' -trim -format '%w %h %X %Y' info: 2>/dev/null)
  read -r w h lx ly <<<"$geometry"
  lx=$((lx)) ly=$((ly))
  [ "$w" -eq 170 ] && [ "$h" -eq 316 ] && [ "$(distinct_colours "$shots/launcher.png")" -ge 50 ]
}
# box NAME ROW: the launcher's 11 x 11 check box on row y ROW as it shows now, in NAME.png.
box() { weston_shot "$shots/now.png" && convert "$shots/now.png" -crop "11x11+$((lx + 18))+$((ly + $2))" +repage "$shots/$1.png"; }
checked() { box "$1" "$2" && [ "$(pixels_differ "$shots/$1-unchecked.png" "$shots/$1.png")" -gt 10 ]; }
# check NAME ROW: a click on the row checks its box; a click lost on a busy machine is made again.
check() {
  box "$1-unchecked" "$2" || fail "no screenshot"
  for _ in 1 2 3 4 5; do
    xdotool mousemove $((lx + 80)) $((ly + $2 + 6)) click 1
    wait_until 10 checked "$1" "$2" && return 0
  done
  fail "the $1 box is not checked"
}
# Bright pixels in a band of a screenshot: bright FILE WIDTH HEIGHT X Y.
bright() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace Gray -threshold 60% -format '%[fx:round(mean*w*h)]' info:
}
# filled: play's HUD line, a ninth of the way down, runs across the whole output: the 800 x 600 picture is
# scaled to fill it, not shown small in the middle of black.
filled() {
  local width=${output%x*} y=$((${output#*x} / 9 - 1))
  weston_shot "$shots/play.png" && [ "$(bright "$shots/play.png" "$width" 3 0 "$y")" -ge $((width * 7 / 8)) ] &&
    [ "$(bright "$shots/play.png" 32 3 0 "$y")" -ge 24 ] && [ "$(bright "$shots/play.png" 32 3 $((width - 32)) "$y")" -ge 24 ]
}
# weston_ends: SIGTERM to weston (which ends its Xwayland); $lived is how many milliseconds the game ($pid)
# lived on, $code its exit status. A game that lives on for 60 s is killed (status 124).
weston_ends() {
  local start end
  start=$(date +%s%N)
  kill -TERM "$weston"
  for _ in $(seq 1200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  end=$(date +%s%N)
  lived=$(((end - start) / 1000000))
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid"
    code=124
  else
    wait "$pid"
    code=$?
  fi
  pid=""
  wait "$weston" 2>/dev/null
}
# key_until SCREEN KEY: KEY, again until the game shows SCREEN (the first may come before the window has
# the compositor's focus).
key_until() {
  for _ in 1 2 3 4 5 6; do
    xdotool key "$2"
    wait_until 10 grep -q "^$1 " "$screens" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
  done
  return 1
}

# native_client_ends: the Wayland client has said nothing so far; weston ends: exit status 1, and one line
# naming weston's socket.
native_client_ends() {
  [ ! -s "$shots/stderr.txt" ] || fail "unexpected stderr: $(cat "$shots/stderr.txt")"
  step="weston ends"
  weston_ends
  echo "the game ended $lived ms after weston"
  [ "$code" -eq 1 ] || fail "exit status $code, not 1"
  one_line "^vorlix: lost the connection to the display wayland-e2e$"
}

# run_fullscreen_800: in the launcher of the game just started ($pid), "800 x 600" and "fullscreen" clicked,
# then "run": the intro shows.
run_fullscreen_800() {
  wait_until 60 find_launcher || fail "no launcher on weston's output"
  step="\"800 x 600\" and \"fullscreen\" clicked"
  check size 83
  check fullscreen 122
  step="\"run\""
  xdotool mousemove $((lx + 80)) $((ly + 275)) click 1
  wait_screen intro || fail "no intro"
}

case $way in
  native)
    step="the launcher shows"
    SDL_VIDEODRIVER=wayland "$game" 2>"$shots/stderr.txt" &
    pid=$!
    run_fullscreen_800
    step="Enter at the intro, Enter on \"play\""
    menu_after_intro || fail "the menu did not show"
    xdotool key Return
    wait_screen game || fail "play did not start"
    step="the picture fills the output"
    wait_until 30 filled || fail "play's picture does not fill the output (play.png)"
    step="P pauses and resumes"
    xdotool key p
    wait_screen paused || fail "P did not pause"
    xdotool key p
    wait_screen game || fail "P did not resume"
    native_client_ends
    ;;

  xwayland-fullscreen)
    step="the launcher shows through Xwayland"
    DISPLAY=$xwayland SDL_VIDEODRIVER=x11 "$game" 2>"$shots/stderr.txt" &
    pid=$!
    run_fullscreen_800
    # The intro and the menu take a Return each (play ignores one); one lost while weston hands the new window
    # the keys is sent again.
    step="Enter at the intro, Enter on \"play\""
    key_until game Return || fail "play did not start"
    step="the picture fills the output"
    wait_until 30 filled || fail "play's picture does not fill the output (play.png)"
    step="Escape in play, Escape in the menu"
    xdotool key Escape
    wait_screen menu || fail "Escape did not return to the menu"
    xdotool key Escape
    wait_exit "$pid" 30
    code=$?
    pid=""
    [ "$code" -eq 0 ] || fail "exit status $code, not 0"
    [ ! -s "$shots/stderr.txt" ] || fail "unexpected stderr: $(cat "$shots/stderr.txt")"
    ;;

  native-launcher)
    step="the launcher shows without DISPLAY"
    env -u DISPLAY -u SDL_VIDEODRIVER "$game" 2>"$shots/stderr.txt" &
    pid=$!
    wait_until 60 find_launcher || fail "no launcher on weston's output"
    native_client_ends
    ;;

  xwayland-launcher | xwayland-play)
    longest=0
    for round in $(seq 10); do
      [ "$round" -eq 1 ] || start_weston $output "$shots/weston.log" || fail "weston did not start again"
      step="round $round: the launcher shows through Xwayland"
      : >"$screens"
      DISPLAY=$xwayland SDL_VIDEODRIVER=x11 "$game" 2>"$shots/stderr.txt" &
      pid=$!
      DISPLAY=$xwayland wait_for_window "$pid" '^Vorlix - ' >/dev/null || fail "no launcher window"
      if [ "$way" = xwayland-play ]; then
        step="round $round: play"
        key_until intro Return || fail "no intro after Enter in the launcher"
        menu_after_intro || fail "the menu did not show"
        key_until game Return || fail "play did not start"
      fi
      step="round $round: weston ends"
      weston_ends
      echo "round $round: the game ended $lived ms after weston"
      [ "$lived" -le 2000 ] || fail "the game lived on $lived ms after weston (exit status $code)"
      [ "$code" -eq 1 ] || fail "exit status $code, not 1"
      one_line "^vorlix: lost the connection to the display :[0-9]+$"
      [ "$lived" -le "$longest" ] || longest=$lived
    done
    echo "the longest: $longest ms"
    ;;

  *) fail "unknown way $way" ;;
esac
echo "ok: $way; screenshots in $shots"
