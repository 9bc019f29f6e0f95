#!/usr/bin/env bash
# The launcher and full-screen on high-resolution screens and on two monitors, under Xvfb with a window manager.
# Usage: screens_xvfb.sh GAME SHOTDIR WAY SCREEN_MODES
#   dpi:      a 192 dpi screen: the launcher is 340 x 632, centred, its text drawn at that size; a click on
#             "fullscreen" at its scaled place checks its box, and "run" then starts the game full-screen.
#   xft:      a 192 dpi screen whose desktop asks for 96 dpi (Xft.dpi): the launcher keeps its 170 x 316.
#   monitors: a 2560 x 1024 screen set up as two monitors side by side (`xrandr --setmonitor`): the launcher
#             opens inside the monitor under the pointer, on either side; with "fullscreen" and "800 x 600"
#             the game covers the right-hand monitor, its picture centred there, while the one output both
#             monitors share keeps its mode (a switch would change the left one too); the mode is the same after.
# Screenshots stay in SHOTDIR; a failure names its step.
set -u
game=$(realpath "$1")
way=$3
screen_modes=$4
source "$(dirname "$0")/xsession.sh"
case $way in
  dpi | xft) screen=1920x1200 dpi=192 ;;
  monitors) screen=2560x1024 dpi= ;;
  *) echo "unknown way $way" >&2; exit 1 ;;
esac
shots=$(realpath -m "$2")
rm -rf "$shots"
mkdir -p "$shots"
export SDL_AUDIODRIVER=dummy
trace_screens "$shots/screens.txt"
start_xsession "$screen" $dpi || exit 1
read -r sw sh <<<"${screen/x/ }"
roomy_data "$(dirname "$game")" "$shots/data"
cd "$shots/data"
current_mode() { xrandr 2>/dev/null | awk '/\*/ {print $1; exit}'; }
step="start"

# geometry WINDOW: X, Y, W, H of a window as the X server has it.
geometry() {
  local info
  info=$(xwininfo -id "$1") || return 1
  X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  W=$(awk '/Width:/ {print $2}' <<<"$info")
  H=$(awk '/Height:/ {print $2}' <<<"$info")
}
shot() { import -window root "$shots/$1.png" 2>/dev/null; }
# crop NAME GEOMETRY OUT: a part of a shot.
crop() { convert "$shots/$1.png" -crop "$2" +repage "$shots/$3.png"; }
# orange NAME: the share of the launcher's orange in a picture.
orange() {
  convert "$shots/$1.png" -fuzz 20% -fill black +opaque '#ff8000' -fill white -opaque '#ff8000' -format '%[fx:mean]' info:
}
# start_launcher: the game started; its launcher window's id in $launcher and its place in lx, ly, lw, lh.
start_launcher() {
  SDL_VIDEODRIVER=x11 "$game" 2>"$shots/stderr.txt" &
  pid=$!
  step="the launcher shows"
  launcher=$(wait_for_window "$pid" '^Vorlix - ') || fail "no launcher window"
  geometry "$launcher" || fail "the launcher window went"
  lx=$X ly=$Y lw=$W lh=$H
}
# launcher_shows NAME: a shot in which the launcher's place holds its picture: white inside an orange frame.
launcher_shows() {
  shot "$1" && crop "$1" "${lw}x$lh+$lx+$ly" "$1-launcher" &&
    awk -v o="$(orange "$1-launcher")" 'BEGIN { exit !(o > 0.03) }'
}
ends_cleanly() {
  step="the program ends"
  wait_exit "$pid" 30
  code=$?
  [ "$code" -eq 0 ] || fail "exit code $code"
  [ ! -s "$shots/stderr.txt" ] || fail "unexpected output on stderr"
}

case $way in
  xft)
    echo "Xft.dpi: 96" | xrdb -merge
    start_launcher
    [ "${lw}x$lh" = 170x316 ] || fail "the launcher is ${lw}x$lh on a desktop that asks for 96 dpi"
    wait_until 20 launcher_shows launcher || fail "the launcher is not drawn"
    focus "$launcher"
    xdotool key Escape
    ends_cleanly
    ;;

  dpi)
    start_launcher
    [ "${lw}x$lh" = 340x632 ] || fail "the launcher is ${lw}x$lh at 192 dpi, not 340x632"
    [ "$lx" = $(((sw - 340) / 2)) ] && [ "$ly" = $(((sh - 632) / 2)) ] || fail "the launcher is not centred: at $lx,$ly"
    wait_until 20 launcher_shows launcher || fail "the launcher is not drawn"
    # Text rendered at the scaled size, not a picture blown up: a blown-up one would be made of 2 x 2 blocks, and
    # taking every other pixel and doubling it again would give it back unchanged.
    convert "$shots/launcher-launcher.png" -sample 50% -sample 200% "$shots/blocks.png"
    fine=$(pixels_differ "$shots/launcher-launcher.png" "$shots/blocks.png")
    [ "$fine" -gt 3000 ] || fail "the launcher looks blown up from 170 x 316 ($fine pixels finer than its 2 x 2 blocks)"
    focus "$launcher"
    # The "fullscreen" row's box lies at (18, 122) in the picture: (36, 244) and 22 pixels wide on this screen.
    box="22x22+$((lx + 36))+$((ly + 244))"
    crop launcher "$box" box-before
    before=$(orange box-before)
    step="click \"fullscreen\" at its scaled place"
    xdotool mousemove $((lx + 160)) $((ly + 256)) click 1
    checked() {
      shot chosen && crop chosen "$box" box-after &&
        awk -v a="$(orange box-after)" -v b="$before" 'BEGIN { exit !(a > b + 0.1) }'
    }
    wait_until 10 checked ||
      fail "the \"fullscreen\" box was not checked (orange share $before before, $(orange box-after) after)"
    step="click \"run\" at its scaled place"
    xdotool mousemove $((lx + 160)) $((ly + 550)) click 1
    gamewin=$(wait_for_window "$pid" '^Vorlix$') || fail "no game window"
    step="the game covers the screen"
    covers() { geometry "$gamewin" && [ "$X,$Y,$W,$H" = "0,0,$sw,$sh" ]; }
    wait_until 30 covers || fail "the game window is ${W}x$H at $X,$Y, not full-screen on $screen"
    wait_screen intro || fail "no intro"
    shot fullscreen
    wmctrl -i -c "$gamewin"
    ends_cleanly
    ;;

  monitors)
    "$screen_modes" 800x600 >"$shots/modes.txt" 2>&1 &
    xsession_pids+=($!)
    wait_until 20 grep -q ready "$shots/modes.txt" || fail "no 800 x 600 mode"
    # The left one takes the output's place in the list, the right one has none of its own.
    xrandr --setmonitor left 1280/339x1024/271+0+0 screen >/dev/null &&
      xrandr --setmonitor right 1280/339x1024/271+1280+0 none >/dev/null || fail "xrandr cannot set monitors"
    xrandr --listmonitors >"$shots/monitors.txt"
    grep -q '^Monitors: 2' "$shots/monitors.txt" || fail "not two monitors: $(cat "$shots/monitors.txt")"
    original_mode=$(current_mode)
    for side in left right; do
      if [ $side = left ]; then mx=0; else mx=1280; fi
      step="the launcher on the $side monitor"
      xdotool mousemove $((mx + 900)) 800
      start_launcher
      [ "$lx" -ge "$mx" ] && [ $((lx + lw)) -le $((mx + 1280)) ] && [ "$ly" -ge 0 ] && [ $((ly + lh)) -le 1024 ] ||
        fail "the launcher at $lx,$ly (${lw}x$lh) is not inside the $side monitor"
      [ "$lx" = $((mx + (1280 - lw) / 2)) ] && [ "$ly" = $(((1024 - lh) / 2)) ] ||
        fail "not centred on the $side monitor: at $lx,$ly"
      wait_until 20 launcher_shows "launcher-$side" || fail "the launcher is not drawn"
      focus "$launcher"
      [ $side = right ] && break
      xdotool key Escape
      ends_cleanly
    done
    step="check \"fullscreen\" and \"800 x 600\""
    click() { xdotool mousemove $((lx + 80)) $((ly + $1)) click 1; }
    click 128
    click 88
    chosen() {
      shot chosen && crop chosen "${lw}x$lh+$lx+$ly" chosen-launcher &&
        [ "$(pixels_differ "$shots/launcher-right-launcher.png" "$shots/chosen-launcher.png")" -gt 80 ]
    }
    wait_until 10 chosen || fail "the launcher did not redraw the choices"
    click 275
    gamewin=$(wait_for_window "$pid" '^Vorlix$') || fail "no game window"
    step="the game covers the right-hand monitor"
    covers() { geometry "$gamewin" && [ "$X,$Y,$W,$H" = "1280,0,1280,1024" ]; }
    wait_until 30 covers || fail "the game window is ${W}x$H at $X,$Y, not over the right-hand monitor"
    wait_screen intro || fail "no intro"
    [ "$(current_mode)" = "$original_mode" ] || fail "the shared output's mode changed to $(current_mode)"
    # The 800 x 600 picture centred on the monitor, the rest of it black.
    pictured() {
      shot fullscreen && crop fullscreen "800x600+$((1280 + 240))+212" picture &&
        crop fullscreen "200x1024+1280+0" margin &&
        [ "$(distinct_colours "$shots/picture.png")" -ge 50 ] && [ "$(distinct_colours "$shots/margin.png")" -le 2 ]
    }
    wait_until 30 pictured || fail "the picture is not centred on the right-hand monitor"
    wmctrl -i -c "$gamewin"
    ends_cleanly
    [ "$(current_mode)" = "$original_mode" ] || fail "the mode after exit is $(current_mode), not $original_mode"
    ;;
esac
echo "ok: $way; screenshots in $shots"
