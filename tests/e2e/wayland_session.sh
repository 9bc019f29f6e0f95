# Sourced by the end-to-end scripts that run under a Wayland compositor: weston 10 nested in a private Xvfb
# (its X11 backend, the pixman renderer), with Xwayland. DISPLAY stays the Xvfb: keys and clicks xdotool sends
# there reach weston's seat while the pointer is over weston's window, and a screenshot of its root is
# weston's output. Sources xsession.sh for its helpers; everything started here is ended when the script exits.
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

# start_weston WIDTHxHEIGHT LOG: weston on the current DISPLAY, an output of that size, its log in LOG, with
# a private XDG_RUNTIME_DIR (mode 0700, beside LOG) and socket. Once both are there: $weston is its process,
# WAYLAND_DISPLAY names its socket and $xwayland is the display Xwayland serves (Xwayland itself starts when
# the first client connects there).
start_weston() {
  local size=$1 log=$2 runtime
  runtime=$(mktemp -d "$(dirname "$log")/runtime.XXXXXX")
  chmod 700 "$runtime"
  # The display Xwayland serves is read from the log: a restart's must not find the last one's.
  : >"$log"
  export XDG_RUNTIME_DIR=$runtime
  weston --backend=x11-backend.so --use-pixman --width="${size%x*}" --height="${size#*x}" --socket=wayland-e2e \
    --xwayland --no-config --idle-time=0 --log="$log" 2>>"$log" &
  weston=$!
  xsession_pids+=("$weston")
  local end=$((SECONDS + 60))
  until [ -S "$runtime/wayland-e2e" ] && xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log") &&
    [ -n "$xwayland" ]; do
    kill -0 "$weston" 2>/dev/null || { echo "weston ended at its start:" >&2; cat "$log" >&2; return 1; }
    [ "$SECONDS" -lt "$end" ] || { echo "weston did not start:" >&2; cat "$log" >&2; return 1; }
    sleep 0.1
  done
  export WAYLAND_DISPLAY=wayland-e2e
  weston_size=$size
  # weston follows the X pointer by its moves from where it entered the window: one that was inside as the
  # window mapped is off by as far. Out and in again, weston's pointer is where the X pointer is; keys
  # reach its seat while the pointer is inside.
  xdotool mousemove "$((${size%x*} + 10))" "$((${size#*x} + 10))" >/dev/null 2>&1
  xdotool mousemove 10 10 >/dev/null 2>&1
}

# start_mutter WIDTHxHEIGHT LOG: GNOME's mutter, nested on the current DISPLAY as a Wayland compositor alone (no
# Xwayland), on a session bus of its own, an output of that size, its log in LOG, with a private
# XDG_RUNTIME_DIR beside LOG. mutter offers xdg_activation_v1, which weston 10 does not. Once its socket and
# window are there: $mutter is its process and WAYLAND_DISPLAY names its socket.
start_mutter() {
  local size=$1 log=$2 runtime session
  runtime=$(mktemp -d "$(dirname "$log")/runtime.XXXXXX")
  chmod 700 "$runtime"
  export XDG_RUNTIME_DIR=$runtime
  MUTTER_DEBUG_DUMMY_MODE_SPECS=$size dbus-run-session -- mutter --nested --wayland --no-x11 >"$log" 2>&1 &
  session=$!
  local end=$((SECONDS + 60))
  until [ -S "$runtime/wayland-0" ] && xwininfo -root -children 2>/dev/null | grep -q '"mutter"'; do
    kill -0 "$session" 2>/dev/null || { echo "mutter ended at its start:" >&2; cat "$log" >&2; return 1; }
    [ "$SECONDS" -lt "$end" ] || { echo "mutter did not start:" >&2; cat "$log" >&2; return 1; }
    sleep 0.1
  done
  mutter=$(pgrep -P "$session" -x mutter)
  # Ending the session's runner ends neither mutter nor its bus: each is ended by its own id.
  xsession_pids+=("$mutter" $(pgrep -P "$session" -x dbus-daemon) "$session")
  export WAYLAND_DISPLAY=wayland-0
  weston_size=$size
  # Keys reach the nested compositor's seat while the X pointer is over its window.
  xdotool mousemove "$((${size%x*} + 10))" "$((${size#*x} + 10))" >/dev/null 2>&1
  xdotool mousemove 10 10 >/dev/null 2>&1
}

# weston_shot FILE: weston's output as it shows now, from the Xvfb screen.
weston_shot() {
  import -window root "$1.whole.png" 2>/dev/null && convert "$1.whole.png" -crop "$weston_size+0+0" +repage "$1" &&
    rm -f "$1.whole.png"
}

# open_wayland_run SHOTDIR WIDTHxHEIGHT: as open_run, under weston whose output is that size, nested in an
# Xvfb a little larger (room for the pointer outside weston's window).
open_wayland_run() {
  open_shots "$1"
  start_bare_x "$((${2%x*} + 32))x$((${2#*x} + 32))"
  start_weston "$2" "$shots/weston.log" || exit 1
}

# The game an editor ($pid) started: it runs under the editor's shell, which removes its play folder after it.
game_of_editor() {
  local shells game
  shells=$(pgrep -d, -P "$pid" -x sh)
  game=$(pgrep -P "$pid${shells:+,$shells}" -x vorlix | head -n 1)
  [ -n "$game" ] && echo "$game"
}
no_game() { ! game_of_editor >/dev/null; }

# play_with_f5: F5 at the editor ($pid) until play shows; a compositor gives a new window the keyboard a
# moment after it maps, so a key may land before the editor takes keys, and F5 again only says the game plays.
play_with_f5() {
  local _
  for _ in 1 2 3 4 5 6; do
    xdotool key F5
    wait_until 10 grep -q '^game ' "$screens" && break
    kill -0 "$pid" 2>/dev/null || fail "the editor ended"
  done
  wait_screen game || { weston_shot "$shots/no-play.png"; fail "play did not show"; }
}
