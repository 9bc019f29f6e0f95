#!/usr/bin/env bash
# What a large level costs the editor's board view, under Xvfb + openbox on Mesa's software GL:
#   frames: ms per board frame (one scene step, then draw and swap) with the largest shipped level loaded
#           and with the empty 20 x 20 board, the form at its own size both times; median, mean, ratio;
#   share:  the untouched editor's share of one processor over SECONDS with that level loaded;
#   parts:  the same two figures (the share measured inside board_frames) with one part of the scene hidden
#           at a time or the particles thinned, to show what costs what.
# Usage: bench/editor-board.sh BUILD [SECONDS] [FRAMES]   (BUILD: a build folder with plotwick and board_frames)
# BOARD_PARTS=no leaves the parts out, for repeated runs of the first two figures.
# Figures are printed, never judged: it fails only when it cannot measure.
set -u
build=$(realpath "$1")
seconds=${2:-20}
frames=${3:-300}
here=$(dirname "$(realpath "$0")")
level=$(realpath "$here/../data/levels/field, the.lvl")
editor=$build/editor/plotwick
bench=$build/bench/board_frames
source "$here/../tests/e2e/xsession.sh"
source "$here/cpu_share.sh"
[ -x "$editor" ] && [ -x "$bench" ] || { echo "build plotwick and board_frames in $build first" >&2; exit 1; }
start_xsession 1280x1024 || exit 1
home=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null; rm -rf "$home"; end_xsession' EXIT
export HOME=$home XDG_RUNTIME_DIR=$home XDG_STATE_HOME=$home/state
fail() { echo "$*" >&2; exit 1; }

# board_frames ARGS...: its output; the run ends the script when it fails. A frame asked for is drawn at
# once, not after Qt's usual few milliseconds of waiting for more requests.
measure() {
  local out
  out=$(QT_QPA_UPDATE_IDLE_TIME=0 "$bench" "$@" 2>&1) || fail "board_frames $* failed: $out"
  echo "$out"
}
# field OUTPUT LINE FIELD: a figure from board_frames' output ("frame" median is field 3, mean field 6).
field() { echo "$1" | awk -v l="$2:" -v f="$3" '$1 == l { print $f }'; }

echo "== frames ($frames each, view at the form's own size)"
empty=$(measure --frames "$frames")
loaded=$(measure --frames "$frames" "$level")
echo "$empty"
echo "$loaded"
awk -v e="$(field "$empty" frame 3)" -v l="$(field "$loaded" frame 3)" -v em="$(field "$empty" frame 6)" \
  -v lm="$(field "$loaded" frame 6)" \
  'BEGIN { printf "ratio 44 x 30 / empty: median %.2f, mean %.2f (aim: within 1.3)\n", l / e, lm / em }'

echo "== share of one processor, the editor untouched with the 44 x 30 level, over $seconds s"
"$editor" "$level" 2>"$home/stderr.txt" &
pid=$!
wid=$(wait_for_window "$pid" 'field, the') || fail "no editor window"
sleep 3  # past the start: textures made, particles risen
echo "editor: $(share "$seconds") % (aim: under 15)"
kill "$pid"
wait "$pid" 2>/dev/null
pid=
[ -s "$home/stderr.txt" ] && { echo "its stderr:"; cat "$home/stderr.txt"; }

[ "${BOARD_PARTS:-yes}" = no ] && exit 0

echo "== parts: the 44 x 30 level with one part hidden or the particles thinned (frame median ms; live share and"
echo "   board frames per second), the empty board last"
printf '%-20s %9s %16s\n' variant "frame ms" live
# variant NAME ARGS...: one line of the table.
variant() {
  local name=$1 out live
  shift
  out=$(measure --frames "$frames" "$@")
  live=$(measure --live "$seconds" "$@")
  printf '%-20s %9s %16s\n' "$name" "$(field "$out" frame 3)" "$(echo "$live" | awk '$1 == "live:" { print $2 " % " $7 "/s" }')"
}
variant "as loaded" "$level"
variant "no particles" --hide particles "$level"
variant "particles 1/2" --particles 0.5 "$level"
variant "particles 1/4" --particles 0.25 "$level"
for part in tailers snake ring tiles blocks; do variant "no $part" --hide "$part" "$level"; done
variant "no particles+tailers" --hide particles,tailers "$level"
variant "empty 20 x 20"
