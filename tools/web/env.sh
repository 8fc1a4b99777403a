# The browser toolchain's settings; sourced by the web scripts.
# Debian's emscripten ships a frozen cache: a writable copy lives under build/web.
web_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
web_build="$web_root/build/web"
export EM_CACHE="$web_build/emcache"
export EM_FROZEN_CACHE=0
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
if [ ! -f "$EM_CACHE/.copied" ]; then
  mkdir -p "$web_build"
  rm -rf "$EM_CACHE"
  cp -r /usr/share/emscripten/cache "$EM_CACHE"
  touch "$EM_CACHE/.copied"
fi
