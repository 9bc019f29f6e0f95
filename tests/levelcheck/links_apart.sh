#!/bin/sh
# The level checker and the map editor stand apart from the game's screens: the checker links no GL,
# GLU, FreeType or fontconfig, and the editor holds none of the game's frame, HUD, field or random numbers.
#   links_apart.sh checker PATH-TO-vorlix-levelcheck
#   links_apart.sh editor  PATH-TO-plotwick
set -eu
what=$1
binary=$2
[ -x "$binary" ] || { echo "no program at $binary" >&2; exit 1; }
status=0
case $what in
  checker)
    libraries=$(ldd "$binary")
    for library in libGL.so libGLU.so libOpenGL.so libfreetype.so libfontconfig.so; do
      if printf '%s\n' "$libraries" | grep -q "$library"; then
        echo "$binary links $library" >&2
        status=1
      fi
    done
    ;;
  editor)
    symbols=$(nm -C "$binary")
    for name in windowProc runFrame initGame drawHud applyLevel loadLevel seedRandom randomInt fieldCells; do
      if printf '%s\n' "$symbols" | grep -Eq "[ :]$name(\(| *$)"; then
        echo "$binary holds the game's $name" >&2
        status=1
      fi
    done
    ;;
  *)
    echo "usage: links_apart.sh checker|editor BINARY" >&2
    exit 2
    ;;
esac
exit $status
