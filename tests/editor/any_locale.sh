#!/bin/sh
# Each editor test program given, run whole as a person would by hand, from a shell whose locale is none
# the tests read their texts in: every locale variable set, none to Russian or English. A program that leaned
# on a locale given from outside fails here; each sets the one it runs in itself.
#   any_locale.sh PROGRAM...
set -u
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
status=0
for program in "$@"; do
  if ! env -u QT_QPA_PLATFORM LANG=C LC_ALL=C.UTF-8 LC_MESSAGES=POSIX LC_CTYPE=C LANGUAGE=de:fr \
      "$program" --gtest_shuffle >"$log" 2>&1; then
    echo "$(basename "$program") fails outside its own locale:" >&2
    grep -e '^\[  FAILED  \]' -e 'Failure' -A3 "$log" >&2
    status=1
  fi
done
exit $status
