#!/usr/bin/env bash
# Writes a level of W x H cells with a wall on every cell inside its border (KIND 1), or every cell of
# another level kind, to OUT: the largest boards the editor's benchmarks draw.
# Usage: bench/full-level.sh W H OUT [KIND]
set -eu
[ $# -ge 3 ] || { echo "usage: bench/full-level.sh W H OUT [KIND]" >&2; exit 2; }
awk -v w="$1" -v h="$2" -v k="${4:-1}" 'BEGIN {
  print w; print h
  for (z = 0; z < h; ++z) for (x = 0; x < w; ++x) { print x; print z; print k }
}' >"$3.part"
mv "$3.part" "$3"
