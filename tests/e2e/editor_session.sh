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
# end_game_by_escape GAME_WINDOW: Escape (again, should the first be lost) until the game's window goes, then
# its play folder; the editor ($pid) lives on.
end_game_by_escape() {
  local game=$1
  for _ in 1 2 3; do
    focus "$game"
    xdotool key Escape
    wait_until 10 bash -c "! xwininfo -id $game 2>/dev/null | grep -q IsViewable" && break
  done
  wait_until 20 bash -c "! xwininfo -id $game 2>/dev/null | grep -q IsViewable" || fail "the game window stayed: $(cat "$screens")"
  wait_until 30 bash -c "! ls -d '$TMPDIR'/plotwick-play-* >/dev/null 2>&1" || fail "the play folder is left behind"
  kill -0 "$pid" 2>/dev/null || fail "the editor ended with the game"
}
