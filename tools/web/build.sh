#!/usr/bin/env bash
# Builds the browser version into build/web (static files in build/web/dist).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
"$here/deps.sh"
jobs="${SORTIE_JOBS:-$(nproc)}"
emcmake cmake -S "$web_root" -B "$web_build" -DCMAKE_BUILD_TYPE=Release -DSORTIE_TESTS=OFF -DSORTIE_BENCH=OFF >/dev/null
cmake --build "$web_build" --target sortie -j "$jobs" >&2
