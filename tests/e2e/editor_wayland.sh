#!/usr/bin/env bash
# The editor under weston nested in Xvfb, through Xwayland (Debian's Qt has no Wayland platform plugin
# without qt6-wayland): opened on a level, F5 plays it in the game; Escape ends the game and the editor plays
# on; weston's end then ends the editor.
# Usage: editor_wayland.sh PLOTWICK SHOTDIR WAY
#   xwayland: the game the editor starts runs through Xwayland as the editor does.
#   native:   the game the editor starts is a Wayland client (SDL_VIDEODRIVER=wayland in the editor's
#             environment), no window of it on Xwayland.
set -u
editor=$(realpath "$1")
way=$3
here=$(dirname "$(realpath "$0")")
source "$here/wayland_session.sh"
open_wayland_run "$2" 1024x768
WAIT_SECONDS=90
mkdir -p "$shots/tmp" "$shots/home"
chmod 700 "$shots/home"
export TMPDIR=$shots/tmp HOME=$shots/home XDG_CONFIG_HOME=$shots/home XDG_DATA_HOME=$shots/home \
  XDG_STATE_HOME=$shots/home/state
export LANG=C.UTF-8 LC_ALL= LC_MESSAGES=
level=$shots/level/test.lvl
mkdir -p "$shots/level"
cp "$here/../../data/levels/intro.lvl" "$level"
[ "$way" = native ] && export SDL_VIDEODRIVER=wayland

step="the editor opens the level through Xwayland"
DISPLAY=$xwayland QT_QPA_PLATFORM=xcb "$editor" "$level" 2>"$shots/editor-stderr.txt" &
pid=$!
win=$(DISPLAY=$xwayland wait_for_window "$pid" '^test') || { weston_shot "$shots/no-window.png"; fail "no editor window"; }

step="F5 plays the level"
play_with_f5
[ "$(head -n 1 "$screens")" = "game start" ] || fail "play was not the game's first screen: $(cat "$screens")"
weston_shot "$shots/play.png"
on_xwayland=$(DISPLAY=$xwayland xdotool search --all --onlyvisible --name '^Vorlix$' 2>/dev/null | head -n 1)
if [ "$way" = native ]; then
  [ -z "$on_xwayland" ] || fail "the game shows a window on Xwayland, not as a Wayland client"
else
  [ -n "$on_xwayland" ] || fail "the game shows no window on Xwayland"
fi

step="Escape ends the game, the editor plays on"
for _ in 1 2 3; do
  xdotool key Escape
  wait_until 10 no_game && break
done
wait_until 20 no_game || fail "the game lives on: $(cat "$screens")"
wait_until 30 bash -c "! ls -d '$TMPDIR'/plotwick-play-* >/dev/null 2>&1" || fail "the play folder is left behind"
kill -0 "$pid" 2>/dev/null || fail "the editor ended with the game"

step="weston ends, and the editor with it"
kill -TERM "$weston"
wait_exit "$pid" 20
code=$?
pid=""
[ "$code" -ne 124 ] || fail "the editor lives on after weston"
echo "ok: $way; the editor ended with status $code after weston (screenshots in $shots)"
