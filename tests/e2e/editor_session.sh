# Sourced by the editor's end-to-end scripts after xsession.sh: screenshots, windows found by name, the
# editor's caption ($win) and the keyboard focus as the editor takes it.

shot() { import -window root "$shots/$1.png" 2>/dev/null; }
# wait_for_window_named REGEX: the first visible window of any process whose name matches (the game is
# started by the editor, not by the script).
wait_for_window_named() {
  local wid end=$((SECONDS + ${WAIT_SECONDS:-60}))
  while [ "$SECONDS" -lt "$end" ]; do
    wid=$(xdotool search --all --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.2
  done
  echo "no window named $1" >&2
  return 1
}
title() { xdotool getwindowname "$win" 2>/dev/null; }
# The caption marks unsaved work with an asterisk.
marked() { title | grep -q '\*'; }
unmarked() { ! marked; }
# The active window only: the editor's keyboard focus lies in a child window of its views, which
# xsession.sh's stricter test would not take for the window itself.
focused() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
focus() {
  local end=$((SECONDS + 20))
  until focused "$1"; do
    [ "$SECONDS" -lt "$end" ] || fail "window $1 never got the keyboard focus"
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    sleep 0.2
  done
}

# private_home: this run's own home, temporary and state folders, so the play folder, recovery copies and
# anything the desktop tools keep stay in $shots.
private_home() {
  mkdir -p "$shots/tmp" "$shots/home"
  chmod 700 "$shots/home"
  export TMPDIR=$shots/tmp HOME=$shots/home XDG_RUNTIME_DIR=$shots/home XDG_CONFIG_HOME=$shots/home \
    XDG_DATA_HOME=$shots/home XDG_STATE_HOME=$shots/home/state
}
# editor_folders PROBES: the play folder and anything the desktop tools keep go into this run's own folders;
# the editor speaks English; what its status bar shows is written to $shots/status.txt by the probe Qt loads
# from PROBES; each level the game begins, with its count of targets, goes to $levels.
editor_folders() {
  private_home
  export LANG=C.UTF-8 LC_ALL= LC_MESSAGES=
  export QT_PLUGIN_PATH=$1 QT_QPA_GENERIC_PLUGINS=statusprobe PLOTWICK_STATUS_FILE=$shots/status.txt
  levels=$shots/levels.txt
  export VORLIX_TRACE_LEVELS=$levels
}
status() { cat "$shots/status.txt" 2>/dev/null; }
# status_has REGEX: the status bar shows a line matching REGEX (extended).
status_has() { status | grep -Eq "$1"; }

# end_game WINDOW: Escape at the game until its window goes (a key may land before the game takes keys), or
# nothing where it went already.
end_game() {
  local _
  for _ in 1 2 3; do
    # A game that ended by itself (its lives lost) has no window to take the key.
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || break
    focus "$1"
    xdotool key Escape
    wait_until 10 bash -c "! xwininfo -id $1 2>/dev/null | grep -q IsViewable" && break
  done
  wait_until 20 bash -c "! xwininfo -id $1 2>/dev/null | grep -q IsViewable"
}

# game_gone GAME_WINDOW: Escape ends the game, its play folder goes, and the editor ($pid) lives on.
game_gone() {
  end_game "$1" || fail "the game window stayed: $(cat "$screens")"
  wait_until 30 bash -c "! ls -d '$TMPDIR'/plotwick-play-* >/dev/null 2>&1" || fail "the play folder is left behind"
  kill -0 "$pid" 2>/dev/null || fail "the editor ended with the game"
}

# Yellow pixels in the palette, whose top-left is at ($px, $py): the element under the mouse turns yellow.
yellow() {
  shot palette >/dev/null
  convert "$shots/palette.png" -crop "128x300+$px+$py" +repage -fx 'b<0.06 && r>0.2 && g>0.2 ? 1 : 0' \
    -format '%[fx:round(mean*w*h)]' info:
}
# take_from_palette: the top element of the palette (the brick), found by its hover colour, is clicked.
take_from_palette() {
  local y
  lit() { [ "$(yellow)" -ge 100 ]; }
  for y in 80 70 90 60 100 110 50; do
    xdotool mousemove $((px + 64)) $((py + y))
    xdotool mousemove $((px + 65)) $((py + y))
    if wait_until 3 lit; then
      xdotool click 1
      return 0
    fi
  done
  return 1
}
