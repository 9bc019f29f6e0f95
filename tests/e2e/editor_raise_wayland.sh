#!/usr/bin/env bash
# The editor and the game it starts, both native Wayland clients: the editor's second F5, while the game
# plays, brings the game to the front where the compositor offers activation, and does no harm where not.
# Usage: editor_raise_wayland.sh PLOTWICK PROBES SHOTDIR WAY
#   mutter: GNOME's mutter nested in Xvfb, which offers xdg_activation_v1. F5 plays; P pauses the game; the
#           compositor's window switch (Alt+Tab) gives the editor the keyboard back; F5 there (the editor says
#           the game already plays) and then P unpauses the game: the key went to the game, so F5 gave it the
#           keyboard.
#   weston: weston 10, which offers no activation. F5 plays; weston's window switch (Super+Tab) gives the
#           editor the keyboard; F5 there tells the game already plays, and the editor and the game both play on.
set -u
editor=$(realpath "$1")
probes=$(realpath "$2")
way=$4
here=$(dirname "$(realpath "$0")")
source "$here/wayland_session.sh"
source "$here/editor_session.sh"
# Room for the editor beside the game's 1024 x 768 window, so both show in the screenshots.
size=1600x1000
open_shots "$3"
start_bare_x "$((${size%x*} + 32))x$((${size#*x} + 32))"
if [ "$way" = mutter ]; then
  start_mutter "$size" "$shots/mutter.log" || exit 1
  switch=alt+Tab
else
  start_weston "$size" "$shots/weston.log" || exit 1
  switch=super+Tab
fi
WAIT_SECONDS=90
mkdir -p "$shots/tmp" "$shots/home" "$shots/level"
chmod 700 "$shots/home"
export TMPDIR=$shots/tmp HOME=$shots/home XDG_CONFIG_HOME=$shots/home XDG_DATA_HOME=$shots/home \
  XDG_STATE_HOME=$shots/home/state
export LANG=C.UTF-8 LC_ALL= LC_MESSAGES=
export QT_PLUGIN_PATH=$probes QT_QPA_GENERIC_PLUGINS=statusprobe PLOTWICK_STATUS_FILE=$shots/status.txt
# Neither program may fall back on the Xvfb that DISPLAY names.
export QT_QPA_PLATFORM=wayland SDL_VIDEODRIVER=wayland
level=$shots/level/test.lvl
cp "$here/../../data/levels/intro.lvl" "$level"

step="the editor opens the level"
"$editor" "$level" 2>"$shots/editor-stderr.txt" &
pid=$!
wait_until 60 status_has 'Field: ' || { weston_shot "$shots/no-editor.png"; fail "the editor shows no status bar: $(status)"; }

step="F5 plays the level"
play_with_f5
game=$(game_of_editor) || fail "no game process under the editor"

if [ "$way" = mutter ]; then
  step="P pauses the game, which has the keyboard"
  for _ in 1 2 3; do
    xdotool key p
    wait_until 10 grep -q '^paused key' "$screens" && break
  done
  grep -q '^paused key' "$screens" || { weston_shot "$shots/no-pause.png"; fail "the game did not pause: $(cat "$screens")"; }
fi

step="the editor takes the keyboard back, and F5 there says the game plays"
weston_shot "$shots/game-in-front.png"
# With two windows the switch goes to the other one; the compositor takes the keys in order, so the F5s
# after it land on the editor.
xdotool key "$switch"
for _ in $(seq 10); do
  xdotool key F5
  wait_until 5 status_has 'already playing' && break
done
status_has 'already playing' || { weston_shot "$shots/no-editor-focus.png"; fail "the editor never had the F5: $(status)"; }
weston_shot "$shots/after-second-f5.png"
kill -0 "$game" 2>/dev/null || fail "the game ended at the second F5"
kill -0 "$pid" 2>/dev/null || fail "the editor ended at the second F5"

if [ "$way" = mutter ]; then
  step="P, the next key, goes to the game, which F5 brought to the front"
  xdotool key p
  wait_until 20 grep -q '^game key' "$screens" ||
    { weston_shot "$shots/not-raised.png"; fail "the key did not reach the game: $(cat "$screens")"; }
  weston_shot "$shots/raised.png"
else
  step="the game still takes keys once it has the keyboard again"
  xdotool key "$switch"
fi

step="Escape ends the game, the editor plays on"
for _ in 1 2 3; do
  xdotool key Escape
  wait_until 10 no_game && break
  [ "$way" = weston ] && xdotool key "$switch"
done
wait_until 20 no_game || fail "the game lives on: $(cat "$screens")"
wait_until 30 bash -c "! ls -d '$TMPDIR'/plotwick-play-* >/dev/null 2>&1" || fail "the play folder is left behind"
kill -0 "$pid" 2>/dev/null || fail "the editor ended with the game"
kill "$pid"
wait_exit "$pid" 20
pid=""
echo "ok: $way (screenshots in $shots)"
