#!/usr/bin/env bash
# Configures build/debug, the sanitised build ./test and tests/long run. It is clang's:
# g++'s -fsanitize=undefined leaves out float-to-int overflow, which content numbers reach.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/debug"
cache="$build/CMakeCache.txt"
# A folder configured by another compiler keeps it; start that one afresh.
if [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$cache"; then
    rm -rf "$cache" "$build/CMakeFiles"
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSORTIE_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++ "$@"
