#!/usr/bin/env bash
# The installed `vorlix` (the wrapper that starts the game in its data folder) takes the level file of
# --play-level from the folder it was started in, whatever the name holds, on SDL's offscreen driver.
# Usage: wrapper_play_level.sh CMAKE BUILD_DIR
# The build is installed into a temporary prefix with `cmake --install`. From a folder of one's own, whose
# levels/intro.lvl is not the installed one (it holds a value that is not a number):
#   levels/intro.lvl      is that file: the error names it, in the start folder, with 106;
#   "-my garden.lvl"      a valid level with a leading dash and a space: play starts, SIGTERM ends it with 0;
#   "sub dir/none.lvl"    a missing file, named in the start folder, ends with 2;
#   '$(touch eval).lvl'   is a name like any other: nothing runs it;
#   the absolute path of levels/intro.lvl is passed on unchanged.
set -u
cmake=$1
build=$(realpath "$2")
source "$(dirname "$0")/xsession.sh"
prefix=$(mktemp -d)
home=$(mktemp -d)
output=$(mktemp)
errors=$(mktemp)
trap 'rm -rf "$prefix" "$home" "$output" "$errors" "${screens:-}"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

step="install into a temporary prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$output" 2>&1 || { cat "$output" >&2; fail "cmake --install failed"; }
vorlix=$prefix/games/vorlix
[ -x "$vorlix" ] || fail "no $vorlix"

cd "$home"
mkdir -p levels "sub dir"
printf '22\r\n15\r\n9\r\n4x\r\n-1\r\n' >levels/intro.lvl
# Room to run for half a minute before a wall: play is still on when SIGTERM comes.
printf '30\r\n80\r\n15\r\n78\r\n-1\r\n' >"-my garden.lvl"

# errors_for FILE CODE PATTERN: the game ends at once with CODE and one stderr line matching PATTERN.
errors_for() {
  step="--play-level \"$1\""
  timeout 60 "$vorlix" --play-level "$1" >"$output" 2>"$errors"
  local code=$?
  [ "$code" -eq "$2" ] || fail "exit code $code, not $2: $(cat "$errors")"
  [ "$(grep -c '' "$errors")" -eq 1 ] && grep -qF -- "$3" "$errors" || fail "stderr is not \"$3\": $(cat "$errors")"
}
errors_for levels/intro.lvl 106 "vorlix: $home/levels/intro.lvl, line 4: \"4x\" is not a number (I/O error 106)"
errors_for "$home/levels/intro.lvl" 106 "vorlix: $home/levels/intro.lvl, line 4:"
errors_for "sub dir/none.lvl" 2 "vorlix: $home/sub dir/none.lvl: cannot be read: No such file or directory (I/O error 2)"
errors_for '$(touch eval).lvl' 2 "vorlix: $home/\$(touch eval).lvl: cannot be read"
[ ! -e eval ] && [ ! -e "$prefix/share/vorlix/eval" ] || fail "a file name was run as a command"

step="--play-level \"-my garden.lvl\" plays"
trace_screens "$(mktemp)"
"$vorlix" --play-level "-my garden.lvl" 2>"$errors" &
pid=$!
wait_screen game || fail "play did not start: $(cat "$errors")"
kill -TERM "$pid"
wait_exit "$pid" 30
code=$?
pid=""
[ "$code" -eq 0 ] || fail "exit code $code after SIGTERM: $(cat "$errors")"
[ ! -s "$errors" ] || fail "unexpected stderr: $(cat "$errors")"
echo "ok: the installed wrapper plays level files named from the start folder"
