#!/usr/bin/env bash
# The game on SDL's offscreen video driver (no X server).
# Usage: game_offscreen.sh GAME WAY
#   term:     it starts, runs frames and ends with exit code 0 on SIGTERM (SDL's quit request).
#   nowindow: with no usable OpenGL (no EGL vendor) it names the failed step on one stderr line and
#             ends with a non-zero exit code.
set -u
game=$(realpath "$1")
way=$2
source "$(dirname "$0")/xsession.sh"
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
cd "$(dirname "$game")"
# Sound runs on SDL's silent dummy device, so no machine's sound card (or lack of one) shows here.
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=offscreen

case $way in
  term)
    "$game" 2>"$errors" &
    pid=$!
    # SIGTERM becomes a quit request once SDL has started; before that it would simply kill the game.
    for _ in $(seq 200); do
      mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
      [ -n "$mask" ] || break
      (( 0x$mask & 0x4000 )) && break
      sleep 0.1
    done
    sleep 2
    kill -0 "$pid" 2>/dev/null || { echo "the game ended on its own" >&2; cat "$errors" >&2; exit 1; }
    # Frames ran: the game's own process used processor time after start-up.
    ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    [ "$ticks" -gt 0 ] || { echo "no processor time used" >&2; exit 1; }
    kill -TERM "$pid"
    wait_exit "$pid" 10
    code=$?
    [ "$code" -eq 0 ] || { echo "exit code $code after SIGTERM" >&2; cat "$errors" >&2; exit 1; }
    [ ! -s "$errors" ] || { echo "unexpected stderr:" >&2; cat "$errors" >&2; exit 1; }
    ;;
  nowindow)
    __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent "$game" 2>"$errors"
    code=$?
    [ "$code" -ne 0 ] || { echo "a failed window creation reported success" >&2; exit 1; }
    lines=$(wc -l <"$errors")
    [ "$lines" -eq 1 ] || { echo "expected one stderr line, got $lines:" >&2; cat "$errors" >&2; exit 1; }
    grep -q "^vorlix: cannot create the game window" "$errors" || { echo "stderr does not name the window:" >&2; cat "$errors" >&2; exit 1; }
    ;;
  *) echo "unknown way $way" >&2; exit 1 ;;
esac
echo "ok: $way"
