#!/usr/bin/env bash
# The editor on one of the game's levels, opened the way the desktop opens a file, under Xvfb + openbox:
# the board shows the level's field and blocks; a block under the mouse goes with Delete; Ctrl+S saves the
# level with exactly that cell less; F5 plays it in the game under its own name; Escape ends the game and
# the editor is in front again, then closes without a question.
# Usage: editor_level_xvfb.sh PLOTWICK LEVELCHECK PROBE_PLUGINS SHOTDIR
#   PROBE_PLUGINS: the plugin folder holding generic/ with the status probe (tests/e2e/status_probe.cpp).
# Screenshots, the status bar as read and the programs' stderr stay in SHOTDIR; a failure names its step.
set -u
editor=$(realpath "$1")
levelcheck=$(realpath "$2")
probes=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
source "$here/xsession.sh"
source "$here/editor_session.sh"
desktop_file=$here/../../packaging/org.vorlix.Plotwick.desktop
source_level=$here/../../data/levels/claustrophobia.lvl
open_run "$4" 1280x1024
# A loaded machine may take long to show a window; every wait below ends as soon as its state is there.
WAIT_SECONDS=90
# Private folders, English texts, the status bar read through the probe, the levels the game begins traced.
editor_folders "$probes"
level=$shots/level/claustrophobia.lvl
mkdir -p "$(dirname "$level")"
cp "$source_level" "$level"
"$levelcheck" --dump "$level" >"$shots/before.dump" || fail "the shipped level does not load"


step="the desktop entry opens the level"
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/{s/^Exec=//p}' "$desktop_file" | head -n 1)
[ -n "$exec_line" ] || fail "no Exec line in $desktop_file"
# The entry names the program as installed: the one built here stands first on the path.
bin=$shots/bin
mkdir -p "$bin"
ln -s "$editor" "$bin/$(echo "$exec_line" | awk '{print $1}')"
export PATH=$bin:$PATH
# gio hands the file over as a launcher does and ends; the editor goes on as a process of its own.
# The editor inherits gio's output, so its stderr lands here too.
gio launch "$desktop_file" "$level" >"$shots/gio-stdout.txt" 2>"$shots/gio-stderr.txt" || fail "gio launch failed"
win=$(wait_for_window_named '^claustrophobia\.lvl') || { shot no-window; fail "no editor window named after the level"; }
pid=$(xdotool getwindowpid "$win") || fail "the editor's window names no process"
[ "$(realpath "/proc/$pid/exe")" = "$editor" ] || fail "the window is not this editor's: $(realpath "/proc/$pid/exe")"

step="the board shows the level's field and its blocks"
wait_until 30 status_has 'Field: ' || fail "the status bar shows no field: $(status)"
status_has '^Bricks: 0 +Tailers: 0 +Jumpers: 1 +Blocks: 80 +Openings: 0 +Field: 30 x 22$' || fail "status: $(status)"
focus "$win"
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT

step="a block under the mouse goes with Delete"
# The blocks are the only slate blue things on the board (the demo snake is a brighter cyan; the palette,
# left of the board, has a block too and is left out); the candidates are the middles of their faces (bluish pixels with bluish ones all round), the
# nearest to the board's middle first. The board is looked at until it has drawn them.
board_left=150
bluish() {
  shot board || return 1
  convert "$shots/board.png" -crop "$((ww - board_left))x${wh}+$((wx + board_left))+$wy" +repage \
    -fx 'b > 0.25 && b < 0.7 && b > r * 1.35 && b > g * 1.15 ? 1 : 0' -morphology Erode Square:1 "$shots/blocks.png" &&
    convert "$shots/blocks.png" -format '%[fx:mean * w * h > 500]' info: | grep -q 1
}
wait_until 60 bluish || fail "no bluish block shows on the board"
mapfile -t candidates < <(convert "$shots/blocks.png" txt:- |
  awk -F'[,: ]+' -v cx=$(((ww - board_left) / 2)) -v cy=$((wh / 2)) -v left=$board_left \
    '/#FFFFFF|white/ { print ($1 - cx) ^ 2 + ($2 - cy) ^ 2, $1 + left, $2 }' | sort -n | awk 'NR % 37 == 1 { print $2, $3 }' | head -n 12)
removed=
for at in "${candidates[@]}"; do
  read -r x y <<<"$at"
  # Off the board first, so the cell the status shows next is the one under the candidate.
  xdotool mousemove $((wx + ww / 2)) $((wy + wh + 40))
  wait_until 10 status_has '^Cell: —$' || fail "the status keeps a cell with the mouse off the board: $(status)"
  xdotool mousemove $((wx + x)) $((wy + y))
  xdotool mousemove $((wx + x + 1)) $((wy + y))
  if wait_until 5 status_has '^Cell: [0-9]+, [0-9]+ \(block [0-9]+\)$'; then
    removed=$(status | sed -nE 's/^Cell: ([0-9]+), ([0-9]+) \(block.*/\1 \2/p')
    break
  fi
done
[ -n "$removed" ] || fail "the mouse found no block on the board; status: $(status)"
focus "$win"
xdotool key Delete
wait_until 20 status_has 'Blocks: 79 ' || fail "the block stayed: $(status)"
wait_until 10 marked || fail "the caption shows no unsaved mark: $(title)"
shot removed

step="Ctrl+S saves the level with one block cell less"
focus "$win"
xdotool key ctrl+s
wait_until 20 unmarked || { shot save; fail "still marked after Ctrl+S: $(title)"; }
"$levelcheck" --dump "$level" >"$shots/after.dump" || fail "the saved level does not load"
# The dump's first line is the field and the start, then a line per row of cells, the border ring included,
# a number per cell (0 empty): the block's cell, and nothing else, is empty now.
changed=$(python3 - "$shots/before.dump" "$shots/after.dump" $removed <<'EOF'
import sys
def wrong(*what):
    print(*what)
    sys.exit(1)
(before, after), x, y = ([line.split() for line in open(f)] for f in sys.argv[1:3]), int(sys.argv[3]), int(sys.argv[4])
if before[0] != after[0]:
    wrong("the field or the start changed:", " ".join(before[0]), "->", " ".join(after[0]))
elif len(before) != len(after) or any(len(a) != len(b) for a, b in zip(before, after)):
    wrong("the rows differ in number or length")
else:
    # The grid's rows and columns count the border: cell (x, y) is at x + 1, y + 1.
    cells = [(column, row, was, now) for row, (b, a) in enumerate(zip(before[1:], after[1:]))
             for column, (was, now) in enumerate(zip(b, a)) if was != now]
    if len(cells) != 1 or cells[0][:2] != (x + 1, y + 1) or int(cells[0][2]) < 3 or cells[0][3] != "0":
        wrong("cells changed (column row was now, the border counted):", cells)
EOF
) || fail "${changed:-the dumps could not be compared}"
echo "the block at $removed is gone from the saved level, and nothing else changed"

step="F5 plays the saved level in the game"
focus "$win"
xdotool key F5
game=$(wait_for_window_named '^Vorlix$') || { shot no-game; fail "no game window"; }
wait_screen game || fail "play did not show"
[ "$(head -n 1 "$screens")" = "game start" ] || fail "play was not the game's first screen: $(cat "$screens")"
# The game plays it as its own third level: its count of targets, not the first level's 15.
case "$(cat "$levels")" in
  */levels/claustrophobia.lvl\ 24) ;;
  *) fail "the game played: $(cat "$levels")" ;;
esac
played=$(ls -d "$TMPDIR"/plotwick-play-*/levels/claustrophobia.lvl 2>/dev/null | head -n 1)
[ -n "$played" ] || fail "the game was given no level named claustrophobia.lvl: $(ls -R "$TMPDIR")"
"$levelcheck" --dump "$played" | cmp -s - "$shots/after.dump" || fail "the game plays another field than the saved one"
shot play

step="Escape ends the game and the editor is in front again"
game_gone "$game"
wait_until 20 focused "$win" || fail "the editor did not get the focus back"

step="the editor closes without a question: the level is saved"
wmctrl -i -c "$win"
# Not this shell's child: its end is seen, its exit code is not.
wait_until 20 bash -c "! kill -0 $pid 2>/dev/null" || { shot close; fail "the editor did not close"; }
pid=
echo "ok: the level opened from the desktop entry, edited, saved and played (screenshots in $shots)"
