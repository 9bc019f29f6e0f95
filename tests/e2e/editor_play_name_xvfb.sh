#!/usr/bin/env bash
# F5 plays a level whatever the bytes of its file's name, under Xvfb + openbox: the editor opened on a
# copy of the first level named bad<0xFF>name.lvl (no UTF-8) plays it in the game under that very name,
# as the game's level trace tells; Escape ends the game and the editor closes without a question.
# Usage: editor_play_name_xvfb.sh PLOTWICK LEVELCHECK SHOTDIR
# Screenshots and the programs' stderr stay in SHOTDIR; a failure names its step.
set -u
editor=$(realpath "$1")
levelcheck=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
source "$here/xsession.sh"
source "$here/editor_session.sh"
open_run "$3" 1280x1024
# A loaded machine may take long to show a window; every wait below ends as soon as its state is there.
WAIT_SECONDS=90
private_home
export LANG=C.UTF-8 LC_ALL= LC_MESSAGES=
levels=$shots/levels.txt
export VORLIX_TRACE_LEVELS=$levels
name=bad$'\xff'name.lvl
level=$shots/level/$name
mkdir -p "$shots/level"
cp "$here/../../data/levels/intro.lvl" "$level"
"$levelcheck" --dump "$level" >"$shots/level.dump" || fail "the copied level does not load"

step="the editor opens the level named with a byte that is no UTF-8"
"$editor" "$level" 2>"$shots/editor-stderr.txt" &
pid=$!
win=$(wait_for_window_named '^bad') || { shot no-window; fail "no editor window named after the level"; }

step="F5 plays the level under its own name"
focus "$win"
xdotool key F5
game=$(wait_for_window_named '^Vorlix$') || { shot no-game; fail "no game window"; }
wait_screen game || { shot no-play; fail "play did not show"; }
# The trace holds the name's bytes as they are; grep reads them as bytes.
LC_ALL=C grep -aqF "/levels/$name " "$levels" || fail "the game played: $(LC_ALL=C cat -v "$levels")"
played=$(ls -d "$TMPDIR"/plotwick-play-*/levels/"$name" 2>/dev/null | head -n 1)
[ -n "$played" ] || fail "the play folder has no level of that name: $(ls -R "$TMPDIR" | cat -v)"
"$levelcheck" --dump "$played" | cmp -s - "$shots/level.dump" || fail "the game plays another field than the level's"
shot play

step="Escape ends the game and the editor is in front again"
game_gone "$game"

step="the editor closes without a question"
wmctrl -i -c "$win"
wait_exit "$pid" 20 || { shot close; fail "the editor did not close"; }
pid=
echo "ok: F5 played $(printf '%s' "$name" | cat -v) under its own name (screenshots in $shots)"
