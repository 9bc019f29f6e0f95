#!/usr/bin/env bash
# The game on SDL's offscreen video driver (no X server).
# Usage: game_offscreen.sh GAME WAY
#   term:     it starts, runs frames and ends with exit code 0 on SIGTERM (SDL's quit request).
#   nowindow: with no usable OpenGL (no EGL vendor) it names the failed step on one stderr line and
#             ends with a non-zero exit code.
#   options:  --help and --version print on stdout and end with 0, before any window; any other argument
#             is named on stderr with the usage and ends with 2; --play-level with a level file that
#             cannot be read ends as any data error does, naming the file, with its code.
#   nosound:  on ALSA without a sound card (skipped where there is one) the game says so on one stderr
#             line and plays on.
set -u
game=$(realpath "$1")
way=$2
source "$(dirname "$0")/xsession.sh"
errors=$(mktemp)
output=$(mktemp)
trap 'rm -f "$errors" "$output" "${screens:-}"' EXIT
cd "$(dirname "$game")"
# Sound runs on SDL's silent dummy device, so no machine's sound card (or lack of one) shows here.
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=offscreen

# started: the game runs frames (its first is on the trace) and takes SIGTERM as a quit request.
started() {
  wait_screen intro || { echo "no frame drawn" >&2; cat "$errors" >&2; return 1; }
  # SIGTERM becomes a quit request once SDL has started; before that it would simply kill the game.
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && (( 0x$mask & 0x4000 )) || { echo "the game ended, or does not catch SIGTERM" >&2; return 1; }
}

case $way in
  term)
    trace_screens "$(mktemp)"
    "$game" 2>"$errors" &
    pid=$!
    started || exit 1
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
  options)
    # arguments | exit code | what stdout holds | what stderr holds (grep patterns; "-" for nothing)
    while IFS='|' read -r arguments want out err; do
      read -r -a argv <<<"$arguments"
      # No launcher may open: without a screen it would answer "run" and the game would start and not end.
      timeout 20 "$game" "${argv[@]}" >"$output" 2>"$errors"
      code=$?
      [ "$code" -eq "$want" ] || { echo "vorlix $arguments: exit code $code, not $want" >&2; cat "$errors" >&2; exit 1; }
      for pair in "$output:$out" "$errors:$err"; do
        file=${pair%%:*} pattern=${pair#*:}
        if [ "$pattern" = - ]; then
          [ ! -s "$file" ] || { echo "vorlix $arguments wrote:" >&2; cat "$file" >&2; exit 1; }
        else
          grep -q -- "$pattern" "$file" || { echo "vorlix $arguments: no \"$pattern\" in:" >&2; cat "$file" >&2; exit 1; }
        fi
      done
    done <<'EOF'
--help|0|^usage: vorlix|-
--version|0|^vorlix 0\.2$|-
--fullscreen|2|-|^vorlix: unknown option "--fullscreen"
-h|2|-|^usage: vorlix
--help --version|2|-|unknown arguments
level.lvl|2|-|unknown option "level.lvl"
--play-level|2|-|^vorlix: --play-level needs one level file
--play-level a.lvl b.lvl|2|-|^usage: vorlix
/nonexistent/x.lvl --play-level|2|-|unknown arguments
--play-level /nonexistent/x.lvl|2|-|^vorlix: /nonexistent/x.lvl: cannot be read: No such file or directory (I/O error 2)
--play-level /nonexistent/x.lvl --activation-on-stdin|2|-|^vorlix: /nonexistent/x.lvl: cannot be read
--play-level a.lvl --activation-on-stdin b|2|-|^usage: vorlix
--activation-on-stdin --play-level a.lvl|2|-|unknown arguments
EOF
    ;;
  nosound)
    # The machine's own sound cards: a machine with one has nothing to show here.
    if grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null; then echo "skipped: this machine has a sound card"; exit 77; fi
    trace_screens "$(mktemp)"
    SDL_AUDIODRIVER=alsa "$game" 2>"$errors" &
    pid=$!
    started || exit 1
    kill -TERM "$pid"
    wait_exit "$pid" 10 || { echo "no clean exit without sound" >&2; cat "$errors" >&2; exit 1; }
    [ "$(wc -l <"$errors")" -eq 1 ] && grep -q '^vorlix: no sound: ' "$errors" ||
      { echo "expected one line saying there is no sound, got:" >&2; cat "$errors" >&2; exit 1; }
    ;;
  *) echo "unknown way $way" >&2; exit 1 ;;
esac
echo "ok: $way"
