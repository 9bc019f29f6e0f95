#!/usr/bin/env bash
# The editor on the largest level the game takes, under Xvfb + openbox: a 499 x 499 field, two cells in
# three walled, opened from the command line; its first frame is timed; the wheel zooms about the pointer
# (the cell under it stays, its neighbours come apart); a brick taken from the palette lands on the free
# cell under the pointer, which the saved level then walls; F5 plays the saved level in the game.
# Usage: editor_large_level_xvfb.sh PLOTWICK PROBE_PLUGINS SHOTDIR
#   FIRST_FRAME_SECONDS: a bound the first frame must keep (2 s is the aim on 2 quiet processors); without it the
#   time is told, not judged, as a loaded machine slows any first frame: the run fails only on a board that
#   never draws.
#   LARGE_LEVEL_SIDE: the field's side, 499 unless given (a smaller one tries the steps on a slower build).
set -u
editor=$(realpath "$1")
probes=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
source "$here/xsession.sh"
source "$here/editor_session.sh"
open_run "$3" 1280x1024
WAIT_SECONDS=${WAIT_SECONDS:-120}
bound=${FIRST_FRAME_SECONDS:-}
side=${LARGE_LEVEL_SIDE:-499}
editor_folders "$probes"
# The cell the status bar names, "x y", or nothing.
status_cell() { status | sed -nE 's/^Cell: (-?[0-9]+), (-?[0-9]+).*/\1 \2/p'; }

step="a $side x $side level is made"
level=$shots/level/large.lvl
mkdir -p "$(dirname "$level")"
# Walls where (column + row) mod 3 is not 0, the start in the top-left cell, which is free.
walls=$(python3 - "$level" "$side" <<'PY'
import sys
path, side = sys.argv[1], int(sys.argv[2])
lines = [side, side]
count = 0
for b in range(side):
    for a in range(side):
        if (a + b) % 3:
            lines += [a, b, 1]
            count += 1
lines += [0, 0, -1]
open(path, "w", newline="").write("".join(f"{v}\r\n" for v in lines))
print(count)
PY
) || fail "the level could not be written"

step="the level opens and its first frame shows${bound:+ within $bound s}"
start=$(date +%s.%N)
"$editor" "$level" 2>"$shots/stderr.txt" &
pid=$!
win=$(wait_for_window_named '^large\.lvl') || { shot no-window; fail "no editor window named after the level"; }
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
# The board view: right of the 128-pixel palette, below the menu bar; black before it is drawn, then the
# floor's and the walls' lit faces show between their black outlines.
board_left=150 menubar=22
drawn() {
  import -window root -crop "200x200+$((wx + board_left + (ww - board_left) / 2 - 100))+$((wy + wh / 2 - 100))" +repage \
    "$shots/first.png" 2>/dev/null &&
    [ "$(convert "$shots/first.png" -colorspace Gray -fx 'u > 0.1 ? 1 : 0' -format '%[fx:round(1000*mean)]' info:)" -ge 20 ]
}
wait_until "$WAIT_SECONDS" drawn || { shot black; fail "the board never drew in $WAIT_SECONDS s"; }
seen=$(echo "$(date +%s.%N) - $start" | bc)
echo "first frame of the $side x $side level after $seen s${bound:+ (bound $bound s)}"
wait_until 30 status_has "^Bricks: $walls " || fail "the status bar counts other walls than $walls: $(status)"
[ -z "$bound" ] || [ "$(echo "$seen <= $bound" | bc)" = 1 ] || fail "the first frame took $seen s, more than $bound s"
focus "$win"

step="the wheel zooms about the pointer"
bx=$((wx + board_left + (ww - board_left) / 2)) by=$((wy + wh / 2))
# cell_at X Y: the cell the status bar names with the pointer there. The pointer leaves the window first, so
# the status shows no cell, and the one it names next is the one under X Y.
cell_at() {
  xdotool mousemove $((wx + ww / 2)) $((wy + wh + 40))
  wait_until 10 status_has '^Cell: —$' || return 1
  xdotool mousemove "$1" "$2"
  wait_until 10 status_has '^Cell: -?[0-9]+, -?[0-9]+' || return 1
  status_cell
}
read -r x0 y0 <<<"$(cell_at $bx $by)" || fail "no cell under the pointer: $(status)"
read -r x1 _ <<<"$(cell_at $((bx + 80)) $by)" || fail "no cell 80 pixels right: $(status)"
before=$((x1 - x0))
xdotool mousemove $bx $by
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18; do xdotool click 4; done
# The cell under the pointer stays; 80 pixels right is now nearer in cells.
zoomed() { [ "$(cell_at $bx $by)" = "$x0 $y0" ] && read -r x2 _ <<<"$(cell_at $((bx + 80)) $by)" && [ $((x2 - x0)) -lt $((before / 3)) ]; }
wait_until 60 zoomed || { shot zoom; fail "the wheel did not zoom about the pointer: $before columns in 80 pixels before, status $(status)"; }
shot zoomed

step="a brick from the palette lands where the pointer is"
px=$((wx + 8)) py=$((wy + 8 + menubar))
take_from_palette || fail "no palette element lit up"
# A free cell under the pointer: (x + y) mod 3 = 0, found by moving a cell's width at a time.
target= tried=
for dx in 0 20 40 60 80 100 120 140 160; do
  at=$(cell_at $((bx + dx)) $by) || continue
  tried="$tried ($at)"
  read -r cx cy <<<"$at"
  if [ $(((cx + cy) % 3)) -eq 0 ]; then target=$at; break; fi
done
[ -n "$target" ] || fail "no free cell found under the pointer (tried$tried): $(status)"
xdotool click 1
wait_until 20 status_has "^Bricks: $((walls + 1)) " || { shot placed; fail "no brick placed: $(status)"; }
wait_until 10 marked || fail "the caption shows no unsaved mark: $(title)"
shot placed

step="Ctrl+S saves the level with the brick on that cell"
focus "$win"
xdotool key ctrl+s
wait_until 60 unmarked || { shot save; fail "still marked after Ctrl+S: $(title)"; }
read -r cx cy <<<"$target"
python3 - "$level" "$cx" "$cy" "$side" <<'PY' || fail "the saved level has no wall at $target"
import sys
values = [int(v) for v in open(sys.argv[1], newline="").read().split()]
x, y, side = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
if values[:2] != [side, side]:
    sys.exit(f"the field is {values[:2]}")
records = [tuple(values[i:i + 3]) for i in range(2, len(values) - 2, 3)]
if (x, y, 1) not in records:
    sys.exit(f"no wall record at {x}, {y}")
PY
echo "the brick placed under the pointer is the saved level's wall at $target"

step="F5 plays the saved level in the game"
focus "$win"
xdotool key F5
game=$(wait_for_window_named '^Vorlix$') || { shot no-game; fail "no game window"; }
# The snake sets off among walls and may lose its lives before a loaded machine looks: play having been the
# game's first screen is what counts, not that it still shows.
wait_until 120 grep -qx "game start" "$screens" || fail "play did not show: $(cat "$screens")"
case "$(cat "$levels")" in
  */levels/large.lvl\ *) ;;
  *) fail "the game played: $(cat "$levels")" ;;
esac
shot play

step="the game ends and the editor closes without a question"
end_game "$game" || fail "the game window stayed"
wmctrl -i -c "$win"
wait_until 30 bash -c "! kill -0 $pid 2>/dev/null" || { shot close; fail "the editor did not close"; }
pid=
echo "ok: the $side x $side level opened (first frame after $seen s), zoomed, edited where the pointer was, saved and played"
