# Sourced by the end-to-end scripts: a private X server (Xvfb) with openbox as its window manager.
# Sets DISPLAY; everything started here is ended when the script exits.

xsession_pids=()

end_xsession() {
  local pid
  for pid in "${xsession_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${xsession_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap end_xsession EXIT

# start_bare_x WIDTHxHEIGHT [DPI]: a private Xvfb without a window manager; sets DISPLAY to it and $xvfb to its
# process. Xvfb picks a free display number itself, so parallel tests never collide. DPI sets the screen's
# physical size as a screen of that resolution has it.
start_bare_x() {
  local fifo display
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x24" ${2:+-dpi "$2"} -nolisten tcp 3>"$fifo" 2>/dev/null &
  xvfb=$!
  xsession_pids+=("$xvfb")
  read -r display <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$display"
}

# start_xsession WIDTHxHEIGHT [DPI]: Xvfb with openbox.
start_xsession() {
  start_bare_x "$1" "${2:-}"
  local wm_log wm_pid starts=0
  wm_log=$(mktemp)
  # openbox is ready once it has claimed the window-manager selection; a loaded machine may take seconds.
  # One that ended before that is started again, so a single bad start does not fail the run.
  for _ in $(seq 300); do
    if [ -z "${wm_pid:-}" ] || ! kill -0 "$wm_pid" 2>/dev/null; then
      [ "$starts" -lt 3 ] || break
      openbox >>"$wm_log" 2>&1 &
      wm_pid=$!
      xsession_pids+=("$wm_pid")
      starts=$((starts + 1))
    fi
    wmctrl -m >/dev/null 2>&1 && { rm -f "$wm_log"; return 0; }
    sleep 0.1
  done
  echo "window manager did not start (openbox started $starts times):" >&2
  cat "$wm_log" >&2
  rm -f "$wm_log"
  return 1
}

# open_run SHOTDIR WIDTHxHEIGHT: the opening each run under Xvfb shares. SHOTDIR, kept in $shots as an
# absolute path, is emptied for this run's screenshots and logs; sound goes to SDL's silent dummy device, so
# no machine's sound card (or lack of one) shows; the game's screens are traced to $shots/screens.txt; and a
# private X session of that size starts, or the script ends.
open_run() {
  open_shots "$1"
  start_xsession "$2" || exit 1
}
# open_shots SHOTDIR: open_run's part before the display starts.
open_shots() {
  shots=$(realpath -m "$1")
  rm -rf "$shots"
  mkdir -p "$shots"
  export SDL_AUDIODRIVER=dummy
  trace_screens "$shots/screens.txt"
}

# fail MESSAGE: ends a failed run. The program under test ($pid) is killed, so it does not run on behind the
# test; the message names the step ($step) when there is one, and is followed by what the programs wrote to
# stderr ($shots/*stderr.txt) and where the screenshots are.
fail() {
  local f
  [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
  echo "${step:+step \"$step\" failed: }$*" >&2
  if [ -n "${shots:-}" ]; then
    for f in "$shots"/*stderr.txt; do [ -s "$f" ] && { echo "$(basename "$f"):" >&2; cat "$f" >&2; }; done
    echo "screenshots in $shots" >&2
  fi
  exit 1
}

# wait_for_window PID [REGEX]: prints the id of the first window the process shows (whose name matches
# REGEX, when given).
wait_for_window() {
  local wid end=$((SECONDS + ${WAIT_SECONDS:-60}))
  while [ "$SECONDS" -lt "$end" ]; do
    if [ $# -ge 2 ]; then
      wid=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n 1)
    else
      wid=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1)
    fi
    if [ -n "$wid" ]; then
      echo "$wid"
      return 0
    fi
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  echo "no window ${2:+named $2 }from process $1" >&2
  return 1
}

# wait_exit PID SECONDS: waits for the process to end and returns its exit code; 124 when it did not end.
wait_exit() {
  local code
  for _ in $(seq $(($2 * 10))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      code=$?
      return $code
    fi
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 124
}

# focus WINDOW: keys go to the focused window; a new window may not have the focus yet on a busy machine.
focused() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }
focus() {
  local end=$((SECONDS + 20))
  until focused "$1"; do
    [ "$SECONDS" -lt "$end" ] || fail "window $1 never got the keyboard focus"
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    xdotool windowfocus --sync "$1" >/dev/null 2>&1
    sleep 0.2
  done
}

# run_from_launcher PID: Enter in the game's launcher; prints the game window's id once it shows. On a loaded
# machine the launcher may not have the focus yet when the key comes, so the key is pressed again until the
# game window shows (a second Enter after "run" does nothing).
run_from_launcher() {
  local launcher wid _
  launcher=$(wait_for_window "$1" '^Vorlix - ') || return 1
  for _ in 1 2 3 4 5 6; do
    xdotool windowactivate --sync "$launcher" 2>/dev/null
    xdotool key Return
    wid=$(WAIT_SECONDS=15 wait_for_window "$1" '^Vorlix$' 2>/dev/null) && { echo "$wid"; return 0; }
  done
  return 1
}

# dialog_of: the id of a shown window named "Vorlix" of dialog type (the game's message window). xdotool's
# name search does not see SDL's message window (a UTF-8 name only), so the window tree is read instead.
dialog_of() {
  local w
  for w in $(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Vorlix\":" {print $1}'); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && { echo "$((w))"; return 0; }
  done
  return 1
}

# distinct_colours FILE: number of distinct colours in a picture.
distinct_colours() { identify -format '%k' "$1"; }

# wait_until SECONDS COMMAND...: runs the command every 0.2 s until it succeeds; false when time runs out.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  while true; do
    "$@" && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# pixels_differ A B: number of pixels that differ by more than 2% between two pictures of the same size.
pixels_differ() {
  local n
  n=$(compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | cut -d' ' -f1)
  echo "${n%%.*}"
}

# The game's screen trace (VORLIX_TRACE_SCREENS): a line "SCREEN CAUSE" each time another screen is on
# screen. Runs wait for the screen they act on there, never for a length of time.
# trace_screens FILE: games started from here on (also by another program) write their trace to FILE.
trace_screens() {
  screens=$1
  : >"$screens"
  export VORLIX_TRACE_SCREENS=$screens
}
trace_lines() { wc -l <"$screens"; }
# screen_now: the screen shown now, as the trace's last line says ("" before the first frame).
screen_now() { tail -n 1 "$screens" | cut -d' ' -f1; }
# wait_screen SCREEN [SECONDS]: until the game shows SCREEN; false when time (60 s) runs out first.
wait_screen() {
  local end=$((SECONDS + ${2:-60}))
  until [ "$(screen_now)" = "$1" ]; do
    [ "$SECONDS" -lt "$end" ] || { echo "the game shows \"$(screen_now)\", not \"$1\"" >&2; return 1; }
    # The program under test ($pid) ended: nothing more will come.
    [ -z "${pid:-}" ] || kill -0 "$pid" 2>/dev/null || { echo "the program ended before \"$1\" showed" >&2; return 1; }
    sleep 0.1
  done
}
# play_at_once STDERR COMMAND...: starts COMMAND, a game given a level file to play alone, as $pid with its
# stderr in STDERR; true once play shows as the first screen, its window in $playwin.
play_at_once() {
  local errors=$1
  shift
  SDL_VIDEODRIVER=x11 "$@" 2>"$errors" &
  pid=$!
  playwin=$(wait_for_window "$pid" '^Vorlix$') && wait_screen game || return 1
  [ "$(head -n 1 "$screens")" = "game start" ] || { echo "play was not the first screen: $(cat "$screens")" >&2; return 1; }
}
# key_at_intro KEY: KEY once the intro shows; prints what took the game on to the menu: "key", or "self"
# when the intro moved on by itself first (it does after a few seconds) and KEY landed on the menu instead
# (where Enter starts play and Escape ends the game).
key_at_intro() {
  local at end=$((SECONDS + 60))
  wait_until 60 grep -q '^intro ' "$screens" || { echo "no intro" >&2; return 1; }
  # The intro's line: what follows it tells whether the key or the intro's own time moved the game on.
  at=$(grep -n '^intro ' "$screens" | tail -n 1 | cut -d: -f1)
  xdotool key "$1"
  until [ "$(trace_lines)" -gt "$at" ]; do
    [ -z "${pid:-}" ] || kill -0 "$pid" 2>/dev/null || { echo self; return 0; }
    [ "$SECONDS" -lt "$end" ] || { echo "the intro stayed after $1" >&2; return 1; }
    sleep 0.1
  done
  if [ "$(sed -n "$((at + 1))p" "$screens")" = "menu key" ]; then echo key; else echo self; fi
}

# menu_after_intro: Return at the intro, then the menu shows. Where the intro had moved on before the key,
# Return started play from the menu, or was lost while the window took the focus: Return again until play
# shows (Return in play does nothing), then Escape brings the menu back.
menu_after_intro() {
  local by tries=0
  by=$(key_at_intro Return) || return 1
  if [ "$by" = self ]; then
    until wait_until 10 bash -c '[ "$(tail -n 1 "$0" | cut -d" " -f1)" = game ]' "$screens"; do
      tries=$((tries + 1))
      [ "$tries" -le 5 ] || return 1
      [ -z "${pid:-}" ] || kill -0 "$pid" 2>/dev/null || return 1
      xdotool key Return
    done
    xdotool key Escape
  fi
  wait_screen menu
}

# launcher_drawn PICTURE X Y TOP: the launcher at X,Y in a screenshot shows its own picture from its row TOP
# down to its bottom, as its "loading" form has it there: white inside its orange frame. A blank window or a
# stale piece of the game's picture fails.
launcher_drawn() {
  local white orange
  white=$(convert "$1" -crop "160x$((312 - $4))+$(($2 + 5))+$(($3 + $4))" +repage -fuzz 6% -fill black +opaque white \
    -format '%[fx:mean]' info:)
  orange=$(convert "$1" -crop "160x2+$(($2 + 5))+$(($3 + 314))" +repage -fuzz 20% -fill black +opaque '#ff8000' \
    -fill white -opaque '#ff8000' -format '%[fx:mean]' info:)
  awk -v w="$white" -v o="$orange" 'BEGIN { exit !(w >= 0.95 && o >= 0.8) }'
}

# roomy_data GAMEFOLDER DIR: a data folder in DIR for runs that play: every entry of the game's folder linked,
# with a first level 30 wide and 80 deep whose snake starts at the bottom, so it runs for half a minute before
# it can reach a wall however slowly a loaded machine takes the screenshots.
roomy_data() {
  local entry
  rm -rf "$2"
  mkdir -p "$2/levels"
  for entry in "$1"/*; do [ "$(basename "$entry")" = levels ] || ln -s "$entry" "$2/"; done
  for entry in "$1"/levels/*; do ln -s "$entry" "$2/levels/"; done
  rm -f "$2/levels/intro.lvl"
  printf '30\r\n80\r\n15\r\n78\r\n-1\r\n' >"$2/levels/intro.lvl"
}
