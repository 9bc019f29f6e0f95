#!/usr/bin/env bash
# Draws every screen with vorlix-screenshots and compares it with the committed reference picture.
# A pixel counts as different when a channel is off by more than the fuzz; a scene fails when more than
# the allowed share of its pixels differ, and the report names the region where they lie.
#   golden_test.sh SCREENSHOTS_TOOL DATA_DIR GOLDEN_DIR OUT_DIR
set -u
tool=$1 data=$2 golden=$3 out=$4
fuzz=6%
allowed_per_mille=3
rm -rf "$out" && mkdir -p "$out"
"$tool" "$data" "$out" 1024x768 800x600 >/dev/null || { echo "screenshots tool failed"; exit 1; }
status=0
for reference in "$golden"/*.png; do
  name=$(basename "$reference")
  actual="$out/$name"
  if [ ! -f "$actual" ]; then
    echo "FAIL $name: no such scene was drawn"
    status=1
    continue
  fi
  size=$(identify -format '%w %h' "$reference")
  read -r w h <<<"$size"
  different=$(compare -metric AE -fuzz "$fuzz" "$reference" "$actual" null: 2>&1 | cut -d' ' -f1)
  limit=$(( w * h * allowed_per_mille / 1000 ))
  if ! [[ "$different" =~ ^[0-9]+$ ]]; then
    echo "FAIL $name: pictures cannot be compared ($different)"
    status=1
  elif [ "$different" -gt "$limit" ]; then
    compare -fuzz "$fuzz" -highlight-color white -lowlight-color black "$reference" "$actual" "$out/mask-$name" 2>/dev/null
    region=$(convert "$out/mask-$name" -trim -format '%wx%h%X%Y' info: 2>/dev/null)
    echo "FAIL $name: $different pixels differ (allowed $limit), within the region $region; see $actual and $out/mask-$name"
    status=1
  else
    echo "ok   $name: $different pixels differ"
  fi
done
exit $status
