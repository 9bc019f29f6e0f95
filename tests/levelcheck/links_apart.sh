#!/bin/sh
# The level checker and the map editor stand apart from the game's screens: the checker links no GL,
# GLU, FreeType or fontconfig, and the editor holds none of the game's frame, HUD, field or random numbers.
#   links_apart.sh checker PATH-TO-vorlix-levelcheck
#   links_apart.sh editor  PATH-TO-plotwick
# and the editor's placing tool, which speaks element ids and cells, holds and links no OpenSceneGraph:
#   links_apart.sh tool    PATH-TO-libplotwick_tool.a PATH-TO-a-program-linked-with-it-alone
set -eu
what=$1
binary=$2
[ -x "$binary" ] || [ "$what" = tool ] || { echo "no program at $binary" >&2; exit 1; }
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
  tool)
    program=$3
    [ -f "$binary" ] && [ -x "$program" ] || { echo "no library at $binary or program at $program" >&2; exit 1; }
    for file in "$binary" "$program"; do
      if nm -C "$file" | grep -Eq '[ (](osg[A-Za-z]*|OpenThreads)::'; then
        echo "$file holds OpenSceneGraph" >&2
        status=1
      fi
    done
    if ldd "$program" | grep -Eq 'lib(osg[A-Za-z]*|OpenThreads)\.so'; then
      echo "$program links OpenSceneGraph" >&2
      status=1
    fi
    ;;
  *)
    echo "usage: links_apart.sh checker|editor BINARY, or tool LIBRARY PROGRAM" >&2
    exit 2
    ;;
esac
exit $status
