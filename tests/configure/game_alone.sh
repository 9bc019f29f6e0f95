#!/usr/bin/env bash
# The game configures alone, the tests and the editor off, where Qt, OpenSceneGraph, GoogleTest and Google
# Benchmark cannot be found: no part of that build looks for them or names them.
#   game_alone.sh CMAKE SOURCE_DIR GENERATOR
set -u
cmake=$1 source=$2 generator=$3
tree=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-alone-XXXXXX")
trap 'rm -rf "$tree"' EXIT
if ! "$cmake" -S "$source" -B "$tree" -G "$generator" -DBUILD_TESTING=OFF -DVORLIX_EDITOR=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_OpenSceneGraph=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$tree/configure.log" 2>&1; then
  echo "FAIL: the game alone does not configure:"
  cat "$tree/configure.log"
  exit 1
fi
# Where such a package is installed after all, looking for it leaves its entries in the cache.
looked=$(grep -E '^(Qt6[A-Za-z]*|GTest|GMock|benchmark)_DIR:|^OSG[A-Z_]*(INCLUDE_DIR|LIBRARY)' "$tree/CMakeCache.txt")
if [ -n "$looked" ]; then
  echo "FAIL: the game alone looks for a package it needs not:"
  echo "$looked"
  exit 1
fi
named=$(grep -oE 'Qt6[A-Za-z]*|libosg[A-Za-z]*|include/osg[A-Za-z]*|gtest|gmock|libbenchmark' "$tree/build.ninja" | sort -u)
if [ -n "$named" ]; then
  echo "FAIL: the game alone builds with what it needs not: $named"
  exit 1
fi
echo "ok: the game configures alone"
