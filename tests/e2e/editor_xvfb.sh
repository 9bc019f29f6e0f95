#!/usr/bin/env bash
# The map editor under an X server with a window manager, driven with the mouse and keys as a person would.
# Usage: editor_xvfb.sh PLOTWICK SHOTDIR WAY
#   undo:  a brick taken from the palette and left on the board marks the caption; Ctrl+Z takes it away
#          and the mark with it; the window's close button then ends the editor at once with exit code 0.
#   ask:   a brick left on the board, then the close button: the unsaved-work question shows and the
#          editor keeps running; "Отмена" (Escape) keeps the board.
#   play:  a map with walls and a start opened from the command line, F5 ("Играть"): the game shows the
#          board in play at once (no launcher, intro or menu); F5 again in the editor brings that game to
#          the front and starts no second; Escape ends the game, its play folder goes and the editor has
#          the focus again. A game started again outlives the editor ended by TERM, and its folder goes
#          when it ends.
#   hup:   the editor in a session of its own plays the map; a hangup of its whole group (a closed terminal)
#          ends the editor and the game, and the play folder goes.
# Screenshots stay in SHOTDIR; a failure names its step.
set -u
editor=$(realpath "$1")
way=$3
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/editor_session.sh"
screen=1280x1024
# The game the editor starts traces its screens into the shots.
open_run "$2" $screen
# The play folder goes into a temporary folder of this run's own.
mkdir -p "$shots/tmp"
export TMPDIR="$shots/tmp"
# Recovery copies of unsaved work too: never the user's own, nor another run's.
export XDG_STATE_HOME="$shots/state"
# The editor speaks Russian here, the texts below are its Russian ones; the tools driving it keep the
# locale they were given (Debian generates no ru_RU locale for the C library, Qt needs none).
editor_locale=ru_RU.UTF-8

# wait_for_titled REGEX: the editor's first visible window whose UTF-8 title matches. Matched here, not by
# xdotool's --name: with no C library locale for its language, the editor's Latin-1 WM_NAME is mangled.
wait_for_titled() {
  local wid end=$((SECONDS + ${WAIT_SECONDS:-60}))
  while [ "$SECONDS" -lt "$end" ]; do
    for wid in $(xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null); do
      xdotool getwindowname "$wid" 2>/dev/null | grep -Eq "$1" && { echo "$wid"; return 0; }
    done
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "no window titled $1 from process $pid" >&2
  return 1
}
alive() { kill -0 "$pid" 2>/dev/null || fail "the editor ended on its own"; }
if [ "$way" = play ] || [ "$way" = hup ]; then
  # A walled garden: a row of bricks across the middle with a gap, and the start below it.
  map="$shots/garden.snm"
  python3 - "$map" <<'EOF'
import struct, sys
records = [(2, x + 20 * 8) for x in range(3, 17) if x != 10] + [(1, 5 + 20 * 14), (1, 14 + 20 * 14), (3, 10 + 20 * 16)]
open(sys.argv[1], "wb").write(b"".join(struct.pack("<ii", k, c) for k, c in records))
EOF
  # A group of its own, as a terminal gives the programs started in it.
  session=
  [ "$way" = hup ] && session=setsid
  LANG=$editor_locale LC_ALL= LC_MESSAGES= $session "$editor" "$map" 2>"$shots/stderr.txt" &
else
  LANG=$editor_locale LC_ALL= LC_MESSAGES= "$editor" 2>"$shots/stderr.txt" &
fi
pid=$!

step="the editor's window shows"
win=$(wait_for_titled 'Без имени|garden') || fail "no editor window"
focus "$win"
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X wy=$Y
# The views start 8 pixels inside the window, below the menu bar (its height differs a little by style;
# the palette is searched, and a board cell is large).
menubar=22
px=$((wx + 8)) py=$((wy + 8 + menubar))
board_x=$((wx + 146 + 323)) board_y=$((wy + 8 + menubar + 292))
wait_until 30 bash -c "xdotool getwindowname $win | grep -q ' — [0-9]'" || fail "no frame rate in the caption: $(title)"

# place_brick: the brick from the palette (found by its hover colour), left in the board's middle.
place_brick() {
  step="the brick in the palette lights up under the mouse"
  take_from_palette || fail "no palette element lit up"
  step="the brick follows the mouse onto the board and stays there on a click"
  shot board-before
  xdotool mousemove "$board_x" "$board_y"
  xdotool mousemove $((board_x + 1)) "$board_y"
  # The brick is drawn under the mouse once the board has seen it move there.
  follows() { shot board-moved && [ "$(pixels_differ "$shots/board-before.png" "$shots/board-moved.png")" -gt 200 ]; }
  wait_until 20 follows || fail "nothing follows the mouse onto the board"
  xdotool click 1
  wait_until 10 marked || fail "the caption shows no unsaved mark: $(title)"
  shot placed
}

case $way in
  undo)
    place_brick
    alive
    step="Ctrl+Z takes the brick away"
    focus "$win"
    xdotool key ctrl+z
    wait_until 10 unmarked || fail "still marked after undo: $(title)"
    shot undone
    step="the close button ends the editor without a question"
    wmctrl -i -c "$win"
    wait_exit "$pid" 20
    code=$?
    [ "$code" = 0 ] || fail "the editor's exit code is $code"
    ;;

  ask)
    place_brick
    step="the close button asks about the unsaved work"
    wmctrl -i -c "$win"
    question=$(WAIT_SECONDS=20 wait_for_titled 'Несохранённые изменения') || fail "no question"
    # The question takes keys once it has drawn itself: most of it then wears the face colour of the
    # editor's own window (its menu bar's), not the board that shows through before.
    asked() {
      local face
      shot question || return 1
      face=$(convert "$shots/question.png" -format "%[pixel:p{$((wx + 3)),$((wy + 3))}]" info:)
      eval "$(xdotool getwindowgeometry --shell "$question")"
      convert "$shots/question.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage -fuzz 3% -fill black +opaque "$face" \
        -fill white -opaque "$face" -format '%[fx:mean]' info: | awk '{ exit !($1 >= 0.4) }'
    }
    wait_until 20 asked || fail "the question is not drawn"
    alive
    step="Escape answers \"Отмена\": the editor stays with its board"
    focus "$question"
    xdotool windowfocus --sync "$question" >/dev/null 2>&1
    xdotool key Escape
    gone() { ! xwininfo -id "$question" 2>/dev/null | grep -q 'Map State: IsViewable'; }
    # A key that came while the window manager still handed over the focus went elsewhere: it is pressed
    # again while the question stays.
    for _ in 1 2 3; do
      wait_until 8 gone && break
      xdotool windowfocus --sync "$question" >/dev/null 2>&1
      xdotool key Escape
    done
    gone || { shot stayed; fail "the question stayed after Escape"; }
    alive
    marked || fail "the board lost its mark: $(title)"
    ;;

  play)
    step="F5 plays the board at once"
    focus "$win"
    shot editor
    started=$(date +%s%N)
    xdotool key F5
    game=$(WAIT_SECONDS=60 wait_for_window_named '^Vorlix$') || fail "no game window"
    wait_screen game || fail "play did not show"
    echo "F5 to the first play frame: $((($(date +%s%N) - started) / 1000000)) ms"
    [ "$(head -n 1 "$screens")" = "game start" ] || fail "play was not the game's first screen: $(cat "$screens")"
    ls -d "$TMPDIR"/plotwick-play-* >/dev/null 2>&1 || fail "no play folder"
    focus "$game"
    xdotool key p
    wait_screen paused || fail "P did not pause"
    shot play
    convert "$shots/play.png" -crop 1024x768+0+0 +repage "$shots/play-area.png"
    [ "$(distinct_colours "$shots/play-area.png")" -ge 200 ] || fail "the play screen shows few colours"
    step="F5 again in the editor brings the game that plays to the front and starts no second one"
    focus "$win"
    xdotool key F5
    wait_until 20 focused "$game" || fail "the game did not come to the front"
    [ "$(pgrep -c -P "$pid")" = 1 ] || fail "the editor runs $(pgrep -c -P "$pid") games"
    step="Escape ends the game, its play folder goes with it and the editor is in front again"
    xdotool key Escape
    wait_until 30 bash -c "! ls -d '$TMPDIR'/plotwick-play-* >/dev/null 2>&1" || fail "the play folder is left behind"
    ! grep -q -e intro -e menu "$screens" || fail "more than play showed: $(cat "$screens")"
    wait_until 20 focused "$win" || fail "the editor did not get the focus back"
    alive
    step="a game started again goes on when the editor is ended by TERM, and its folder goes with it"
    : >"$screens"
    xdotool key F5
    game=$(WAIT_SECONDS=60 wait_for_window_named '^Vorlix$') || fail "no game window the second time"
    wait_screen game || fail "play did not show the second time"
    kill -TERM "$pid"
    wait_exit "$pid" 20
    [ $? != 124 ] || fail "the editor did not end on TERM"
    pid=
    xwininfo -id "$game" >/dev/null 2>&1 || fail "the game ended with the editor"
    ls -d "$TMPDIR"/plotwick-play-* >/dev/null 2>&1 || fail "the play folder went while the game plays"
    focus "$game"
    xdotool key Escape
    wait_until 30 bash -c "! ls -d '$TMPDIR'/plotwick-play-* >/dev/null 2>&1" || fail "the play folder is left behind"
    ;;

  hup)
    step="F5 plays the board"
    focus "$win"
    xdotool key F5
    game=$(WAIT_SECONDS=60 wait_for_window_named '^Vorlix$') || fail "no game window"
    wait_screen game || fail "play did not show"
    shell=$(pgrep -P "$pid")
    step="a hangup of the editor's group ends the editor and the game, and the play folder goes"
    kill -HUP -- "-$pid"
    wait_exit "$pid" 20
    [ $? != 124 ] || fail "the editor did not end on a hangup"
    pid=
    wait_until 30 bash -c "! kill -0 $shell 2>/dev/null" || fail "the game did not end on a hangup"
    ! ls -d "$TMPDIR"/plotwick-play-* >/dev/null 2>&1 || fail "the play folder is left behind"
    ;;
esac
echo "ok: $way (screenshots in $shots)"
