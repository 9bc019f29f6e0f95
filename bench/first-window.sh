#!/usr/bin/env bash
# The time a newcomer waits: a fresh clone of REPO at REV, `scripts/run` in it with no compiler cache, until
# the game's first window shows on a private Xvfb display; then the game is ended and the clone removed.
#   bench/first-window.sh [REPO [REV]]     (defaults: this repository, HEAD)
# Run it on a quiet machine: the build is nearly all of the figure, and it takes both cores.
set -euo pipefail
repo=$(realpath "${1:-$(dirname "$0")/..}")
rev=${2:-HEAD}
source "$repo/tests/e2e/xsession.sh"
work=$(mktemp -d)
trap 'end_xsession; rm -rf "$work"' EXIT
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
start_xsession 1024x768
export SDL_AUDIODRIVER=dummy

start=$(date +%s.%N)
git clone -q --no-checkout "$repo" "$work/vorlix"
git -C "$work/vorlix" checkout -q "$(git -C "$repo" rev-parse "$rev")"
"$work/vorlix/scripts/run" >"$work/run.log" 2>&1 &
run=$!
until xdotool search --onlyvisible --name '^Vorlix' >/dev/null 2>&1; do
  if ! kill -0 "$run" 2>/dev/null; then
    echo "scripts/run ended before a window showed:" >&2
    tail -n 20 "$work/run.log" >&2
    exit 1
  fi
  sleep 0.1
done
end=$(date +%s.%N)
kill "$run" 2>/dev/null || true
wait "$run" 2>/dev/null || true
targets=$(grep -c '^\[[0-9]*/[0-9]*\] Linking' "$work/run.log" || true)
steps=$(grep -o '^\[[0-9]*/[0-9]*\]' "$work/run.log" | tail -n 1 | tr -d '[]' | cut -d/ -f2)
printf 'first window after %.0f s (clone + setup + configure + %s build steps, %s links); load average %s\n' \
  "$(echo "$end - $start" | bc)" "${steps:-?}" "$targets" "$(cut -d' ' -f1-3 /proc/loadavg)"
