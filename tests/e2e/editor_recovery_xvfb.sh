#!/usr/bin/env bash
# Unsaved work kept through an editor's end and given back at the next start, under Xvfb + openbox: a map
# full of bricks opened from the command line, the brick under the mouse removed with Delete, then the
# editor ended from outside; the next start on the map asks, Return restores the board, still unsaved,
# and Ctrl+S writes it, that brick less, to the map. Nothing is left in the state folder after.
# Usage: editor_recovery_xvfb.sh PLOTWICK PROBE_PLUGINS SHOTDIR WAY
#   PROBE_PLUGINS: the plugin folder holding generic/ with the status probe (tests/e2e/status_probe.cpp).
#   WAY: kill, segv      SIGKILL, or a crash (SIGSEGV), once the periodic copy is there: it stays;
#        term, hup, int  the signal at once: the copy is written then, and the editor ends with 128 + its number;
#        display         the X server killed at once: the copy is written on the way out.
#   After kill, neither --screenshot nor --export-level stops at the copy left: they ask nothing.
# Screenshots, the status bar as read and the programs' stderr stay in SHOTDIR; a failure names its step.
set -u
editor=$(realpath "$1")
probes=$(realpath "$2")
way=$4
here=$(dirname "$(realpath "$0")")
source "$here/xsession.sh"
source "$here/editor_session.sh"
open_run "$3" 1280x1024
# A loaded machine may take long to show a window; every wait below ends as soon as its state is there.
WAIT_SECONDS=90
private_home
copies=$XDG_STATE_HOME/plotwick
# The editor's English texts are the ones read below.
export LANG=C.UTF-8 LC_ALL= LC_MESSAGES=
export QT_PLUGIN_PATH=$probes QT_QPA_GENERIC_PLUGINS=statusprobe PLOTWICK_STATUS_FILE=$shots/status.txt

copy_names() { (cd "$copies" 2>/dev/null && ls -- *.recovery 2>/dev/null); }
copy_count() { copy_names | wc -l; }
copies_are() { [ "$(copy_count)" = "$1" ]; }

# Every cell a brick: wherever the mouse stands over the board, Delete has one to take.
map=$shots/full.snm
python3 - "$map" <<'EOF'
import struct, sys
open(sys.argv[1], "wb").write(b"".join(struct.pack("<ii", 2, cell) for cell in range(400)))
EOF

step="the editor opens the map"
# A job started in the background of a script has SIGINT ignored, and the editor leaves an ignored
# signal so; here it starts as from a terminal, where Ctrl+C reaches it.
env --default-signal=INT "$editor" "$map" 2>"$shots/first-stderr.txt" &
pid=$!
win=$(wait_for_window "$pid" '^full\.snm') || { shot no-window; fail "no editor window named after the map"; }
wait_until 30 status_has '^Bricks: 400 ' || fail "status: $(status)"
! ls "$copies"/* >/dev/null 2>&1 || fail "a copy of an untouched board: $(ls "$copies")"

step="the brick under the mouse goes with Delete"
focus "$win"
eval "$(xdotool getwindowgeometry --shell "$win")"
over=
for dx in 0 40 -40 80; do
  xdotool mousemove $((X + WIDTH / 2 + 70 + dx)) $((Y + HEIGHT / 2))
  xdotool mousemove $((X + WIDTH / 2 + 71 + dx)) $((Y + HEIGHT / 2))
  if wait_until 10 status_has '^Cell: [0-9]+, [0-9]+$'; then
    over=yes
    break
  fi
done
[ -n "$over" ] || fail "the mouse shows no cell of the board: $(status)"
focus "$win"
xdotool key Delete
wait_until 20 status_has '^Bricks: 399 ' || { shot delete; fail "the brick stayed: $(status)"; }
wait_until 10 marked || fail "the caption shows no unsaved mark: $(title)"
shot edited

case $way in
  kill | segv)
    step="the periodic copy is written within seconds of the edit, and SIG${way^^} leaves it"
    wait_until 20 copies_are 1 || fail "no copy of the unsaved work: $(ls -a "$copies" 2>&1)"
    kill "-${way^^}" "$pid"
    wait_exit "$pid" 20
    ;;
  term | hup | int)
    step="SIG${way^^} keeps the work at once and ends the editor"
    copies_are 0 || echo "note: the periodic copy came first"
    sent=$(date +%s%N)
    kill "-${way^^}" "$pid"
    wait_exit "$pid" 20
    code=$?
    echo "SIG${way^^} to the editor's end: $((($(date +%s%N) - sent) / 1000000)) ms"
    [ "$code" = $((128 + $(kill -l "${way^^}"))) ] || fail "the editor ended with $code, not 128 + SIG${way^^}"
    grep -q 'the unsaved work is kept in' "$shots/first-stderr.txt" || fail "nothing said where the work is kept"
    ;;
  display)
    step="the X server goes; the work is kept on the way out"
    copies_are 0 || echo "note: the periodic copy came first"
    kill -KILL "${xsession_pids[0]}"
    wait_exit "$pid" 30
    code=$?
    [ "$code" != 124 ] || fail "the editor went on without its display"
    # A server of its own for the next start.
    start_xsession 1280x1024 || fail "no second X server"
    ;;
esac
pid=
copies_are 1 || fail "$(copy_count) copies after the end: $(ls -a "$copies" 2>&1)"
left=$(copy_names)
# The cell the kept board has no brick in (the one Delete took: the brick the mouse showed, which may
# stand in front of the cell under it).
gap=$(python3 - "$copies/$left" <<'EOF'
import sys
lines = open(sys.argv[1]).read().splitlines()
cells = {(int(x), int(z)) for kind, x, z, value in (l.split() for l in lines[5:]) if kind == "2"}
missing = [(x, z) for z in range(20) for x in range(20) if (x, z) not in cells]
print(*missing[0] if len(cells) == 399 and len(missing) == 1 else "")
EOF
)
[ -n "$gap" ] || fail "the copy does not hold the board with one brick less: $(head -n 5 "$copies/$left")"
! ls -d "$TMPDIR"/plotwick-play-* >/dev/null 2>&1 || fail "a play folder is left behind"

if [ "$way" = kill ]; then
  step="the picture and the export commands ask nothing and leave the copy"
  timeout 120 "$editor" --screenshot "$shots/sample.png" 2>"$shots/screenshot-stderr.txt" || fail "--screenshot ended with $?"
  [ -s "$shots/sample.png" ] || fail "--screenshot wrote no picture"
  timeout 60 "$editor" --export-level "$map" "$shots/full.lvl" >/dev/null 2>&1
  [ $? -le 1 ] && [ -s "$shots/full.lvl" ] || fail "--export-level wrote no level"
  [ "$(copy_names)" = "$left" ] || fail "the copy changed: $(copy_names)"
fi

step="the next start on the map offers the work back"
rm -f "$shots/status.txt"
"$editor" "$map" 2>"$shots/second-stderr.txt" &
pid=$!
question=$(wait_for_window "$pid" '^Unsaved work$') || { shot no-question; fail "no question"; }
# The question takes keys once it has drawn itself: no longer the black of a window not drawn yet.
drawn() {
  shot question || return 1
  eval "$(xdotool getwindowgeometry --shell "$question")"
  convert "$shots/question.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage -format '%[fx:mean]' info: | awk '{ exit !($1 >= 0.3) }'
}
wait_until 30 drawn || fail "the question is not drawn"
gone() { ! xwininfo -id "$question" 2>/dev/null | grep -q 'Map State: IsViewable'; }
step="Return restores it"
# A key that came while the window manager still handed over the focus went elsewhere: it is pressed
# again while the question stays.
for _ in 1 2 3 4 5; do
  xdotool windowactivate --sync "$question" >/dev/null 2>&1
  xdotool windowfocus --sync "$question" >/dev/null 2>&1
  xdotool key Return
  wait_until 8 gone && break
done
gone || { shot stayed; fail "the question stayed after Return"; }
win=$(wait_for_window "$pid" '^full\.snm') || fail "no editor window"
wait_until 30 status_has '^Bricks: 399 ' || { shot restored; fail "the board is not the kept one: $(status)"; }
wait_until 10 marked || fail "the restored work is not marked unsaved: $(title)"
shot restored
# The work is this editor's now: its own copy holds it, the one it came from is gone.
wait_until 10 copies_are 1 || fail "copies: $(copy_names)"
[ "$(copy_names)" != "$left" ] || fail "the copy of the ended editor is still there"

step="Ctrl+S writes the restored work to the map"
focus "$win"
xdotool key ctrl+s
wait_until 20 unmarked || { shot save; fail "still marked after Ctrl+S: $(title)"; }
python3 - "$map" $gap <<'EOF' || fail "the map does not hold the edit"
import struct, sys
data = open(sys.argv[1], "rb").read()
x, z = int(sys.argv[2]), int(sys.argv[3])
records = [struct.unpack_from("<ii", data, i) for i in range(0, len(data), 8)]
wanted = [(2, cell) for cell in range(400) if cell != x + 20 * z]
if len(data) % 8 or records != wanted:
    print(f"{len(records)} records; the brick at {x}, {z} should be the one missing")
    sys.exit(1)
EOF
wait_until 10 copies_are 0 || fail "the copy stayed after the save: $(copy_names)"

step="the editor closes without a question and leaves nothing behind"
wmctrl -i -c "$win"
wait_exit "$pid" 20
code=$?
[ "$code" = 0 ] || fail "the editor ended with $code"
pid=
[ -z "$(ls -A "$copies")" ] || fail "left in the state folder: $(ls -a "$copies")"
echo "ok: $way: the work came back and was saved (screenshots in $shots)"
