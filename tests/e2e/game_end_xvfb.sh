#!/usr/bin/env bash
# The ways the game is ended from outside, under Xvfb + openbox, the game started as a player starts it
# (the launcher, then "run").
# Usage: game_end_xvfb.sh GAME SHOTDIR WAY [SCREEN_MODES]
#   display-launcher, display-play: the X server is killed while the launcher shows, or during play. The game
#       ends with exit status 1 and one line on stderr naming the display, and its keeper ends too. (The
#       player waits two seconds at most; the test allows a loaded machine far more.)
#   fullscreen-SIGNAL (TERM, INT, HUP, SEGV, ABRT, KILL): full-screen at 1024 x 768 on a 1280 x 1024 screen
#       that has that mode (SCREEN_MODES, a helper, gives Xvfb the modes); SIGNAL reaches the game on its
#       intro. As its end is seen, xrandr reads the screen's own mode again (after SIGKILL, which nothing in
#       the game sees, once the keeper has put it back). TERM, INT and HUP end the game with 0, the others
#       by the signal.
#   launcher: SIGTERM, SIGINT and SIGHUP, each to a game of its own whose launcher waits for the player, end
#       it with 0 (the launcher sleeps until an event comes, and the signal must wake it).
#   error-TERM: a copy of the data folder with a texture too large; "run" shows the message window naming it,
#       and SIGTERM then ends the game, by the signal, with the error's one line on stderr.
#   error-play-SIGNAL (TERM, INT, HUP): full-screen at 1024 x 768 as above, a copy of the data folder whose
#       first level holds a value that is not a number; "play" stops the game with the message window, and
#       SIGNAL to the game ends it by the signal.
#   In both, no process of the game is left once it has ended (the message window's own, a copy of the game,
#   and the keeper included), the message window is off the screen and the screen is at its own mode.
set -u
game=$(realpath "$1")
way=$3
screen_modes=${4:-}
source "$(dirname "$0")/xsession.sh"
screen=1280x1024
open_run "$2" $screen
xvfb=${xsession_pids[0]}
# No core files from the crashes the test makes; the exit status still names the signal.
ulimit -c 0

current_mode() { xrandr 2>/dev/null | awk '/\*/ {print $1; exit}'; }
mode_is() { [ "$(current_mode)" = "$1" ]; }
# keeper_of PID: the game's keeper, its one child process (none where it could not start).
keeper_of() { pgrep -P "$1" | head -n 1; }
gone() { ! kill -0 "$1" 2>/dev/null; }
# start WHERE: the game from folder WHERE, on the X display, its stderr kept.
start() {
  cd "$1" || fail "no folder $1"
  SDL_VIDEODRIVER=x11 "$game" 2>"$shots/stderr.txt" &
  pid=$!
}
# one_line PATTERN: stderr holds exactly one line, and it matches PATTERN.
one_line() {
  [ "$(grep -c '' "$shots/stderr.txt")" -eq 1 ] && grep -Eq "$1" "$shots/stderr.txt" ||
    fail "stderr is not one line matching \"$1\": $(cat "$shots/stderr.txt")"
}

# game_processes: every process of the game now: its own, its children (the keeper, the message window's)
# and any other started from the program's file.
game_processes() {
  { [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"; pgrep -P "$pid"; pgrep -x -f "$game"; } 2>/dev/null |
    sort -u
}
# none_left PIDS: none of those processes lives, nor any other started from the program's file.
none_left() {
  local p
  for p in $1; do kill -0 "$p" 2>/dev/null && return 1; done
  ! pgrep -x -f "$game" >/dev/null
}
# signal_at_message SIGNAL: SIGNAL to the game while its message window shows; the game ends by the signal,
# and nothing of it stays behind.
signal_at_message() {
  local processes code
  processes=$(game_processes)
  echo "processes of the game at the message window: $(echo $processes)"
  step="SIG$1 while the message window shows"
  kill -s "$1" "$pid"
  wait_exit "$pid" 60
  code=$?
  pid=""
  [ "$code" -eq $((128 + $(kill -l "$1"))) ] || fail "exit status $code, not by SIG$1"
  wait_until 20 none_left "$processes" ||
    fail "processes of the game left: $(ps -o pid=,ppid=,args= -p "$(echo $processes | tr ' ' ,)" 2>/dev/null; pgrep -a -x -f "$game")"
  ! dialog_of >/dev/null || fail "the message window still shows"
}

# fullscreen_run: modes for the screen, "fullscreen" checked in the launcher of a game started ($pid), and
# "run": the screen switches to 1024 x 768. The screen's own mode is in $original.
fullscreen_run() {
  step="check \"fullscreen\" in the launcher"
  launcher=$(wait_for_window "$pid" '^Vorlix - ') || fail "no launcher window"
  eval "$(xdotool getwindowgeometry --shell "$launcher")"
  lx=$X ly=$Y
  # The launcher's fullscreen box (11 x 11 at 18, 122) as it shows now, in NAME.png.
  box() { import -window root -crop "11x11+$((lx + 18))+$((ly + 122))" +repage "$shots/$1.png" 2>/dev/null; }
  drawn_launcher() {
    import -window root -crop "170x316+$lx+$ly" +repage "$shots/launcher.png" 2>/dev/null &&
      [ "$(distinct_colours "$shots/launcher.png")" -ge 50 ]
  }
  checked() { box now && [ "$(pixels_differ "$shots/unchecked.png" "$shots/now.png")" -gt 10 ]; }
  wait_until 30 drawn_launcher || fail "the launcher is not drawn"
  box unchecked || fail "no screenshot"
  # A click lost on a busy machine is made again; one that comes late and turns the box back is too.
  for _ in 1 2 3 4 5; do
    xdotool mousemove $((lx + 80)) $((ly + 128)) click 1
    wait_until 10 checked && break
  done
  checked || fail "the fullscreen box is not checked"
  step="\"run\" switches the screen to 1024 x 768"
  xdotool mousemove $((lx + 80)) $((ly + 275)) click 1
  wait_until 60 mode_is 1024x768 || fail "the mode is $(current_mode), not 1024x768"
}
# screen_modes_for_xvfb: the helper that gives Xvfb its modes, running; $original is the screen's own mode.
screen_modes_for_xvfb() {
  step="modes for the screen"
  "$screen_modes" 1024x768 800x600 640x480 >"$shots/modes.txt" 2>&1 &
  xsession_pids+=($!)
  wait_until 20 grep -qx ready "$shots/modes.txt" || fail "the modes helper did not start: $(cat "$shots/modes.txt")"
  original=$(current_mode)
  [ "$original" = $screen ] || fail "the screen starts at $original"
}

case $way in
  display-launcher | display-play)
    roomy_data "$(dirname "$game")" "$shots/data"
    start "$shots/data"
    if [ "$way" = display-launcher ]; then
      step="the launcher shows"
      wait_for_window "$pid" '^Vorlix - ' >/dev/null || fail "no launcher window"
    else
      step="play, from the launcher's \"run\""
      wid=$(run_from_launcher "$pid") || fail "no launcher, or no game window after run"
      focus "$wid"
      menu_after_intro || fail "the menu did not show"
      xdotool key Return
      wait_screen game || fail "play did not start"
    fi
    keeper=$(keeper_of "$pid")
    step="the X server is killed"
    kill -KILL "$xvfb"
    started=$SECONDS
    wait_exit "$pid" 60
    code=$?
    pid=""
    echo "the game ended $((SECONDS - started)) s after the X server"
    [ "$code" -eq 1 ] || fail "exit status $code, not 1"
    one_line "^vorlix: lost the connection to the display :[0-9]+$"
    [ -z "$keeper" ] || wait_until 20 gone "$keeper" || fail "the keeper lives on"
    ;;

  launcher)
    for signal in TERM INT HUP; do
      step="SIG$signal at the launcher"
      start "$(dirname "$game")"
      launcher=$(wait_for_window "$pid" '^Vorlix - ') || fail "no launcher window"
      kill -s "$signal" "$pid"
      wait_exit "$pid" 60
      code=$?
      pid=""
      [ "$code" -eq 0 ] || fail "exit status $code, not 0"
      [ ! -s "$shots/stderr.txt" ] || fail "unexpected stderr: $(cat "$shots/stderr.txt")"
    done
    ;;

  fullscreen-*)
    signal=${way#fullscreen-}
    [ -x "$screen_modes" ] || fail "no screen modes helper"
    screen_modes_for_xvfb
    start "$(dirname "$game")"
    fullscreen_run
    wait_screen intro || fail "no intro"
    keeper=$(keeper_of "$pid")
    step="SIG$signal"
    kill -s "$signal" "$pid"
    wait_exit "$pid" 60
    code=$?
    pid=""
    mode=$(current_mode)
    case $signal in
      TERM | INT | HUP) want=0 ;;
      *) want=$((128 + $(kill -l "$signal"))) ;;
    esac
    [ "$code" -eq "$want" ] || fail "exit status $code, not $want"
    if [ "$signal" = KILL ]; then
      wait_until 20 mode_is "$original" || fail "the keeper left the mode at $(current_mode)"
    else
      [ "$mode" = "$original" ] || fail "the mode at the game's end is $mode, not $original"
    fi
    [ ! -s "$shots/stderr.txt" ] || fail "unexpected stderr: $(cat "$shots/stderr.txt")"
    [ -z "$keeper" ] || wait_until 20 gone "$keeper" || fail "the keeper lives on"
    # Nothing turns the mode away again once the game and its keeper are gone.
    mode_is "$original" || fail "the mode changed to $(current_mode) after the end"
    ;;

  error-TERM)
    copy=$(mktemp -d)
    trap 'rm -rf "$copy"; end_xsession' EXIT
    cp -r "$(dirname "$game")/." "$copy"
    # 5000 pixels wide: more than a texture may be.
    printf '\210\023\000\000' | dd of="$copy/textures/free1.bmp" bs=1 seek=18 conv=notrunc status=none
    game=$copy/vorlix
    start "$copy"
    step="Enter in the launcher shows the message window"
    launcher=$(wait_for_window "$pid" '^Vorlix - ') || fail "no launcher window"
    shown=no
    for _ in 1 2 3 4 5 6; do
      xdotool windowactivate --sync "$launcher" 2>/dev/null
      xdotool key Return
      if wait_until 15 dialog_of >/dev/null; then
        shown=yes
        break
      fi
      kill -0 "$pid" 2>/dev/null || fail "the game ended without a message window"
    done
    [ "$shown" = yes ] || fail "no message window"
    import -window root "$shots/dialog.png"
    signal_at_message TERM
    one_line 'textures/free1\.bmp: is 5000 x [0-9]+ pixels.*\(I/O error 100\)$'
    ;;

  error-play-*)
    signal=${way#error-play-}
    [ -x "$screen_modes" ] || fail "no screen modes helper"
    screen_modes_for_xvfb
    copy=$(mktemp -d)
    trap 'rm -rf "$copy"; end_xsession' EXIT
    cp -r "$(dirname "$game")/." "$copy"
    printf '22\r\n15\r\n9\r\n4x\r\n-1\r\n' >"$copy/levels/intro.lvl"
    game=$copy/vorlix
    start "$copy"
    fullscreen_run
    step="Enter on the intro, Enter on \"play\""
    wid=$(wait_for_window "$pid" '^Vorlix$') || fail "no game window"
    focus "$wid"
    key_at_intro Return >/dev/null || fail "the menu did not show"
    step="the message window"
    # Enter on the menu's "play", again where a busy machine lost it (or the intro's own end took the first).
    for _ in 1 2 3 4 5; do
      wait_until 10 dialog_of >/dev/null && break
      kill -0 "$pid" 2>/dev/null || fail "the game ended without a message window"
      [ "$(screen_now)" = menu ] && { focus "$wid"; xdotool key Return; }
    done
    dialog_of >/dev/null || { import -window root "$shots/no-dialog.png"; fail "no message window"; }
    import -window root "$shots/dialog.png"
    signal_at_message "$signal"
    one_line 'levels/intro\.lvl, line 4: "4x" is not a number \(I/O error 106\)$'
    mode_is "$original" || fail "the mode at the game's end is $(current_mode), not $original"
    ;;

  *) fail "unknown way $way" ;;
esac
echo "ok: $way; screenshots in $shots"
