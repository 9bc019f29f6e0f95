#!/usr/bin/env bash
# The platform's window tests on a real X server with a window manager, whose answers to size and
# full-screen requests arrive late, unlike the offscreen driver's.
# Usage: platform_x11.sh UNIT_TESTS SCREEN   (SCREEN as WIDTHxHEIGHT; 640x480 takes the mode as it is,
# a larger screen cannot switch to 640 x 480 and makes full-screen cover it instead)
set -u
source "$(dirname "$0")/xsession.sh"
start_xsession "$2" || exit 1
SDL_VIDEODRIVER=x11 "$1" --gtest_filter='GameWindowTest.*:PlatformEvents.*:GameEndingX11.*'
