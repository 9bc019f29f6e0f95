#!/usr/bin/env bash
# configure_build (scripts/configure.sh) on a project of nothing: a new tree gets Ninja and RelWithDebInfo, a
# tree made otherwise keeps its generator and build type however often it is configured again, a build type
# given wins in either, and a project that fails to configure fails the call with cmake's own message.
#   tests/scripts/configure_test.sh
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/configure.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'cmake_minimum_required(VERSION 3.16)\nproject(nothing NONE)\n' >CMakeLists.txt

failures=0
# cached DIR NAME: a variable of DIR's cache.
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
# check WHAT DIR GENERATOR TYPE [OPTION...]: configure_build DIR with the options succeeds and leaves the tree
# with that generator and build type.
check() {
  local what=$1 dir=$2 generator=$3 type=$4
  shift 4
  if ! configure_build "$dir" "$@" 2>"$work/err"; then
    echo "$what: configure_build failed: $(cat "$work/err")" >&2
    failures=$((failures + 1))
  elif [ "$(cached "$dir" CMAKE_GENERATOR)" != "$generator" ] || [ "$(cached "$dir" CMAKE_BUILD_TYPE)" != "$type" ]; then
    echo "$what: the tree is \"$(cached "$dir" CMAKE_GENERATOR)\", \"$(cached "$dir" CMAKE_BUILD_TYPE)\";" \
      "expected \"$generator\", \"$type\"" >&2
    failures=$((failures + 1))
  fi
}

check "a new tree" fresh Ninja RelWithDebInfo
check "a new tree given Debug" fresh-debug Ninja Debug -DCMAKE_BUILD_TYPE=Debug
# Trees made by hand with another type or generator, as a developer may, configured again and again.
cmake -S . -B debug -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
check "a Debug tree" debug Ninja Debug
check "the Debug tree with an option" debug Ninja Debug -DBUILD_TESTING=ON --no-warn-unused-cli
cmake -S . -B makefiles -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
check "a tree of Makefiles" makefiles "Unix Makefiles" MinSizeRel
check "the tree of Makefiles given Release" makefiles "Unix Makefiles" Release -DCMAKE_BUILD_TYPE=Release

printf 'message(FATAL_ERROR "nothing to build here")\n' >>CMakeLists.txt
if configure_build broken 2>"$work/err"; then
  echo "a project that fails to configure was reported configured" >&2
  failures=$((failures + 1))
elif ! grep -q "nothing to build here" "$work/err"; then
  echo "the failure did not show cmake's message: $(cat "$work/err")" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "configure_build: ok"
exit $((failures > 0))
