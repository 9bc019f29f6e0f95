#!/usr/bin/env bash
# compare-pictures.sh BEFORE_DIR AFTER_DIR: the largest difference of any colour channel, in 8-bit steps,
# between same-named pictures (PNG or PPM) of two folders, e.g. frame_bench --shots or vorlix-screenshots
# output of two builds. Exits 1 when a picture differs by more than one step or is missing.
set -u
before=$1 after=$2
status=0 worst=0 count=0
for a in "$before"/*.png "$before"/*.ppm; do
  [ -f "$a" ] || continue
  name=$(basename "$a")
  b="$after/$name"
  if [ ! -f "$b" ]; then
    echo "missing  $name"
    status=1
    continue
  fi
  # PAE: the peak absolute error, normalised to 0..1 in brackets.
  peak=$(compare -metric PAE "$a" "$b" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
  steps=$(awk -v p="${peak:-1}" 'BEGIN { printf "%d", p * 255 + 0.5 }')
  count=$((count + 1))
  [ "$steps" -gt "$worst" ] && worst=$steps
  if [ "$steps" -gt 1 ]; then
    echo "differs  $name: up to $steps steps"
    status=1
  fi
done
echo "$count pictures, largest difference $worst steps"
exit $status
