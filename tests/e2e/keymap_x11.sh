#!/usr/bin/env bash
# Keys by label and by position under a real X server whose keyboard layout is not QWERTY.
# Usage: keymap_x11.sh UNIT_TESTS LAYOUT   (an xkb layout: dvorak, fr, ru)
set -u
source "$(dirname "$0")/xsession.sh"
start_xsession 1024x768 || exit 1
case $2 in
  dvorak) setxkbmap -layout us -variant dvorak ;;
  *) setxkbmap -layout "$2" ;;
esac || { echo "setxkbmap $2 failed" >&2; exit 1; }
VORLIX_TEST_KEYMAP=$2 SDL_VIDEODRIVER=x11 "$1" --gtest_filter='PlatformKeymap.*'
