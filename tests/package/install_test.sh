#!/usr/bin/env bash
# Builds the Debian package and uses what it holds as a desktop would: the game through its desktop entry's
# command (launcher, "run", the intro, quit), a level file through its type's default entry (play at once,
# Escape ends it) and the editor opening a map file (its window, then a close request). The shipped desktop
# entries and metainfo must pass their validators; map files must be known by their type with the editor as
# the application for it, level files by theirs with the game as the default and the editor offered too,
# whatever the PATH (root's lacks /usr/games): the game's entries name it by where it is installed.
#   tests/package/install_test.sh [SHOTDIR]
# Only where CI is set (a machine of its own; password-less sudo when not root) and no vorlix is installed
# already, the package is installed on this machine and removed after the run. Otherwise, root or not, it is
# unpacked into a temporary folder (dpkg-deb -x) and used from there: an installed vorlix is never replaced,
# and a developer's own run needs no root. Screenshots stay in SHOTDIR (build/tests/package-shots); a
# failure names its step.
set -u
cd "$(dirname "$0")/../.."
root=$PWD
shots=$(realpath -m "${1:-build/tests/package-shots}")
source tests/e2e/xsession.sh
rm -rf "$shots"
mkdir -p "$shots"

step="start"
pid=""
sudo=""
install=no
if [ -n "${CI:-}" ]; then
  # Any vorlix dpkg holds files of, installed whole or not, is someone's: it is left as it is.
  case $(dpkg-query -W -f='${db:Status-Status}' vorlix 2>/dev/null) in
    "" | not-installed | config-files)
      if [ "$(id -u)" -ne 0 ]; then
        sudo -n true 2>/dev/null || fail "installing the package in CI needs password-less sudo"
        sudo="sudo -n"
      fi
      install=yes
      ;;
    *) echo "package test: a vorlix is installed here; the package is unpacked beside it instead" >&2 ;;
  esac
fi

step="build the package"
deb=$(scripts/package | tail -n 1) || fail "scripts/package failed"
[ -f "$deb" ] || fail "no package at \"$deb\""

# Checked in the package itself: minimal systems may leave manual pages out when installing.
contents=$(dpkg-deb -c "$deb")
for f in usr/share/man/man6/vorlix.6.gz usr/share/man/man1/plotwick.1.gz usr/share/man/man1/vorlix-levelcheck.1.gz \
    usr/share/icons/hicolor/scalable/apps/org.vorlix.Vorlix.svg usr/share/icons/hicolor/64x64/apps/org.vorlix.Plotwick.png; do
  grep -q " \./$f\$" <<<"$contents" || fail "the package has no $f"
done

step="lintian"
# Errors fail the test; warnings are printed for the record.
lintian "$deb" >"$shots/lintian.txt" 2>&1
cat "$shots/lintian.txt" >&2
grep -q '^E: ' "$shots/lintian.txt" && fail "lintian reports errors"

# top: where the package's files are, "" when installed on this machine.
if [ "$install" = yes ]; then
  step="install the package"
  top=""
  # Set before the install, so that one which fails half-way is taken away too.
  remove_package() { DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq vorlix >/dev/null 2>&1; end_xsession; }
  trap remove_package EXIT
  # apt resolves the package's dependencies; a fresh machine has them from scripts/setup already.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$(realpath "$deb")" \
    >"$shots/apt.txt" 2>&1 || { cat "$shots/apt.txt" >&2; fail "apt-get install failed"; }
  # A desktop session's PATH holds /usr/games (Debian's /etc/profile gives it to every user but root).
  export PATH="$PATH:/usr/games"
else
  step="unpack the package"
  top=$shots/root
  dpkg-deb -x "$deb" "$top" || fail "dpkg-deb -x failed"
  # The package's own programs first, as an installed package's are found.
  export PATH="$top/usr/games:$top/usr/bin:$PATH"
fi
for f in /usr/games/vorlix /usr/bin/plotwick /usr/bin/vorlix-levelcheck /usr/share/vorlix/levels/intro.lvl; do
  [ -e "$top$f" ] || fail "the package did not place $f"
done

step="validate the desktop entries and the metainfo"
apps=$top/usr/share/applications
desktop-file-validate "$apps/org.vorlix.Vorlix.desktop" "$apps/org.vorlix.Vorlix.PlayLevel.desktop" \
  "$apps/org.vorlix.Plotwick.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$top/usr/share/metainfo/org.vorlix.Vorlix.metainfo.xml" >"$shots/appstream.txt" 2>&1 ||
  { cat "$shots/appstream.txt" >&2; fail "appstreamcli validate"; }

step="map files have a type of their own, opened by the editor"
# Two bricks: (kind 2, cell 41) and (kind 2, cell 42), little-endian.
printf '\002\000\000\000\051\000\000\000\002\000\000\000\052\000\000\000' >"$shots/garden.snm"
if [ "$install" != yes ]; then
  # The game's entries name it in /usr/games; unpacked, it is in the tree.
  sed -i "s|^Exec=/usr/|Exec=$top/usr/|" "$apps/org.vorlix.Vorlix.desktop" "$apps/org.vorlix.Vorlix.PlayLevel.desktop"
  # What the package's triggers do on an installed system, done for the unpacked tree.
  export XDG_DATA_DIRS="$top/usr/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
  update-mime-database "$top/usr/share/mime" || fail "update-mime-database"
  update-desktop-database "$apps" || fail "update-desktop-database"
fi
# The user's own choices stay out of it: only what the package and the system say counts.
mime() { XDG_CONFIG_HOME="$shots/config" XDG_DATA_HOME="$shots/data" xdg-mime query "$@"; }
map_type=$(mime filetype "$shots/garden.snm")
[ "$map_type" = application/x-vorlix-map ] || fail "xdg-mime names a map file \"$map_type\""
map_app=$(mime default application/x-vorlix-map)
[ "$map_app" = org.vorlix.Plotwick.desktop ] || fail "map files open in \"$map_app\", not the editor"
[ -f "$top/usr/share/icons/hicolor/scalable/mimetypes/application-x-vorlix-map.svg" ] || fail "no icon for map files"

step="level files have a type of their own, played by the game, offered to the editor"
# Room to run for half a minute before the wall: play is still on when Escape comes.
printf '30\r\n80\r\n15\r\n78\r\n-1\r\n' >"$shots/my garden.lvl"
level_type=$(mime filetype "$shots/my garden.lvl")
[ "$level_type" = application/x-vorlix-level ] || fail "xdg-mime names a level file \"$level_type\""
level_app=$(mime default application/x-vorlix-level)
[ -f "$apps/$level_app" ] || fail "level files open in \"$level_app\", which the package does not hold"
level_exec=$(sed -n 's/^Exec=//p' "$apps/$level_app")
[ "$level_exec" = "$top/usr/games/vorlix --play-level %f" ] ||
  fail "level files open with \"$level_exec\", not the installed game's --play-level"
# Root's PATH, which has no /usr/games: xdg-mime passes over a default whose program it cannot find there.
root_app=$(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin mime default application/x-vorlix-level)
[ "$root_app" = "$level_app" ] || fail "with root's PATH level files open in \"$root_app\", not \"$level_app\""
grep -qx 'NoDisplay=true' "$apps/$level_app" || fail "$level_app shows in the menus beside the game's own entry"
grep -q '^MimeType=.*application/x-vorlix-level;' "$apps/org.vorlix.Plotwick.desktop" ||
  fail "the editor's entry does not list level files"
# It makes the game's levels: it stands with the game in the menus.
grep -qx 'Categories=Game;.*' "$apps/org.vorlix.Plotwick.desktop" || fail "the editor's entry is not among the games"
# The desktop database offers every application that lists the type, the editor among them.
grep -q '^application/x-vorlix-level=.*org\.vorlix\.Plotwick\.desktop' "$apps/mimeinfo.cache" ||
  fail "the desktop database does not offer the editor for level files"
[ -f "$top/usr/share/icons/hicolor/scalable/mimetypes/application-x-vorlix-level.svg" ] || fail "no icon for level files"

step="the level checker on the packaged levels"
(cd "$top/usr/share/vorlix/levels" && vorlix-levelcheck ./*.lvl >/dev/null) || fail "vorlix-levelcheck found faults"

# exec_of ENTRY: the command of a desktop entry, without field codes.
exec_of() { sed -n 's/^Exec=//p' "$apps/$1" | head -n 1 | sed 's/ *%[fFuUick]//g'; }
game_command=$(exec_of org.vorlix.Vorlix.desktop)
editor_command=$(exec_of org.vorlix.Plotwick.desktop)
[ -n "$game_command" ] && [ -n "$editor_command" ] || fail "a desktop entry has no Exec line"

screen=1280x1024
start_xsession $screen || fail "no X session"
shot() { import -window root "$shots/$1.png" 2>/dev/null && convert "$shots/$1.png" -crop "$2" +repage "$shots/$1-area.png"; }
drawn() { shot "$1" "$2" && [ "$(distinct_colours "$shots/$1-area.png")" -ge 50 ]; }

# ends_cleanly NAME: the game ($pid) ends with 0 and writes nothing to $shots/NAME-stderr.txt but what SDL's disk
# driver announces of itself.
ends_cleanly() {
  local code
  wait_exit "$pid" 30
  code=$?
  pid=""
  [ "$code" -eq 0 ] || fail "the game ended with exit code $code"
  grep -v -e 'SDL disk i/o audio driver' -e 'Writing to file' "$shots/$1-stderr.txt" >"$shots/$1-errors.txt"
  [ ! -s "$shots/$1-errors.txt" ] || fail "the game wrote to stderr: $(cat "$shots/$1-errors.txt")"
}

# Started from a folder of its own, as a desktop does: the wrapper must find the data itself.
mkdir -p "$shots/home"
cd "$shots/home"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$shots/audio.raw"
step="start the game with \"$game_command\""
# The command comes from our own desktop entry; it is split into words as a desktop would, never evaluated.
read -r -a game_argv <<<"$game_command"
trace_screens "$shots/screens.txt"
SDL_VIDEODRIVER=x11 "${game_argv[@]}" 2>"$shots/game-stderr.txt" &
pid=$!
launcher=$(wait_for_window "$pid" '^Vorlix - ') || fail "no launcher window"
eval "$(xdotool getwindowgeometry --shell "$launcher")"
wait_until 20 drawn launcher "170x316+$X+$Y" || fail "the launcher is blank"
xdotool windowactivate --sync "$launcher" >/dev/null 2>&1
step="click \"run\""
xdotool mousemove $((X + 80)) $((Y + 275)) click 1
gamewin=$(wait_for_window "$pid" '^Vorlix$') || fail "no game window"
step="the intro shows"
wait_until 30 drawn intro 1024x768+0+0 || fail "the intro is not drawn"
# "run" starts the music from the installed sounds folder: the audio device receives something not silent.
step="the music plays"
wait_until 20 bash -c '[ "$(tr -d "\\000" <"$0" | head -c 100000 | wc -c)" -ge 10000 ]' "$shots/audio.raw" ||
  fail "the audio device got only silence"
step="quit: Enter opens the menu, Escape ends the game"
focus "$gamewin"
menu_after_intro || fail "the menu did not show"
shot menu 1024x768+0+0
xdotool key Escape
ends_cleanly game

step="open a level file with \"$level_exec\""
# The entry's command split into words as a desktop would, the file in place of %f.
read -r -a level_argv <<<"${level_exec% %f}"
trace_screens "$shots/level-screens.txt"
play_at_once "$shots/level-stderr.txt" "${level_argv[@]}" "$shots/my garden.lvl" || fail "the level did not open straight into play"
focus "$playwin"
xdotool key Escape
ends_cleanly level

step="open a map file with \"$editor_command\""
read -r -a editor_argv <<<"$editor_command"
# The file manager gives the file in place of the entry's %f.
"${editor_argv[@]}" "$shots/garden.snm" 2>"$shots/editor-stderr.txt" &
pid=$!
# Found by its caption: the editor's views are windows of its own too, named after the program.
editor=$(wait_for_window "$pid" '^garden\.snm') ||
  fail "the editor's caption does not name the map: $(xdotool search --onlyvisible --pid "$pid" getwindowname %@ 2>/dev/null | tr '\n' ' ')"
eval "$(xdotool getwindowgeometry --shell "$editor")"
wait_until 30 drawn editor "${WIDTH}x$HEIGHT+$X+$Y" || fail "the editor window is blank"
step="close the editor"
wmctrl -i -c "$editor"
wait_exit "$pid" 30
code=$?
pid=""
[ "$code" -eq 0 ] || fail "the editor ended with exit code $code"

cd "$root"
echo "package test: ok ($(basename "$deb")); screenshots in $shots"
