#!/usr/bin/env bash
# Every tracked C++ file laid out as .clang-format at the top says: clang-format names each place it would
# change and the check fails. Outside a git checkout there is no list of tracked files, and the check is
# skipped (exit 77).
#   tests/scripts/format_check.sh
set -u
cd "$(dirname "$0")/../.."
command -v clang-format >/dev/null || { echo "no clang-format: scripts/setup installs it" >&2; exit 1; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: nothing to check"; exit 77; }
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
