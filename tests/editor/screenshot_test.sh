#!/usr/bin/env bash
# plotwick --screenshot writes the window as the screen shows it: the palette and the board view carry
# their drawn scenes, not the form's empty grey behind them.
# Usage: screenshot_test.sh PLOTWICK OUT.png   (run on a display, e.g. through run_under_xvfb.sh)
set -u
plotwick=$1 out=$2
rm -f "$out"
"$plotwick" --screenshot "$out" || { echo "plotwick --screenshot failed" >&2; exit 1; }
[ -s "$out" ] || { echo "no picture written" >&2; exit 1; }
# Share of a region's pixels in the form's own grey (#efefef).
grey_share() {
  convert "$out" -crop "$1" +repage -fuzz 3% -fill black -opaque '#efefef' -fill white +opaque black \
    -format '%[fx:1-mean]' info:
}
for region in "100x300+20+60:palette" "300x300+320+150:board"; do
  share=$(grey_share "${region%%:*}")
  if awk -v s="$share" 'BEGIN { exit !(s > 0.5) }'; then
    echo "the ${region##*:} shows the form's grey ($share of its pixels): the view's scene is missing" >&2
    exit 1
  fi
done
echo "ok: $out"
