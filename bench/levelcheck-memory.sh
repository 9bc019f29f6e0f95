#!/usr/bin/env bash
# Peak memory and output of vorlix-levelcheck on a large level full of findings: records of two kinds,
# outside the level and outside the grid, repeated until the file holds MIB mebibytes.
# Usage: bench/levelcheck-memory.sh CHECKER [MIB]   (CHECKER: a built checker, e.g.
#        build/tools/levelcheck/vorlix-levelcheck; MIB defaults to 16)
# Prints the file's size, the checker's exit status, its peak resident set (/usr/bin/time -v), that peak
# as a multiple of the file's size, and the lines and bytes it printed.
set -eu
checker=$(realpath "$1")
mib=${2:-16}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian: time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
level=$work/large.lvl
printf '20\r\n20\r\n5\r\n5\r\n-1\r\n' >"$level"
# yes ends each copy with LF, which closes the last CR of the pair; the last record may be cut short.
yes $'30\r\n3\r\n1\r\n600\r\n3\r\n1\r' | head -c $((mib * 1024 * 1024 - $(stat -c %s "$level"))) >>"$level"

status=0
/usr/bin/time -v -o "$work/time.txt" "$checker" "$level" >"$work/out.txt" 2>"$work/err.txt" || status=$?
size=$(stat -c %s "$level")
peak_kib=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time.txt")
echo "file:        $size bytes ($mib MiB)"
echo "exit status: $status"
echo "peak RSS:    $peak_kib KiB ($((peak_kib / 1024)) MiB), $(awk -v p="$peak_kib" -v s="$size" 'BEGIN { printf "%.1f", p * 1024 / s }') x the file"
echo "printed:     $(wc -l <"$work/out.txt") lines, $(wc -c <"$work/out.txt") bytes on stdout; $(wc -l <"$work/err.txt") lines on stderr"
echo "wall time:   $(sed -n 's/^[[:space:]]*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")"
