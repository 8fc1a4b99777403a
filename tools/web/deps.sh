#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, Bullet, Recast, SQLite) from Debian's
# source packages, once, into build/web/deps. The system's apt lists stay untouched.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
deps="$web_build/deps"
prefix="$deps/prefix"
jobs="${SORTIE_JOBS:-$(nproc)}"
stamp="$prefix/.built-v2"
[ -f "$stamp" ] && exit 0
mkdir -p "$deps/src" "$prefix/include" "$prefix/lib"

# A private apt folder whose source list copies the system's Debian entries as deb-src.
apt_dir="$deps/apt"
fetch() {  # fetch <source package>: unpacked into $deps/src/<package>-*
  local pkg="$1"
  if compgen -G "$deps/src/$pkg-[0-9]*/" >/dev/null; then return; fi
  if [ ! -d "$apt_dir/lists" ]; then
    mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    local found=0
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      grep -q 'debian' "$f" || continue
      sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/parts/debian-src.sources"
      found=1
    done
    if [ "$found" = 0 ] && [ -f /etc/apt/sources.list ]; then
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt_dir/parts/debian-src.list"
    fi
    apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/parts" \
      -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
      -o Debug::NoLocking=1 update >&2
  fi
  (cd "$deps/src" && apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/parts" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1 \
    source --download-only "$pkg" >&2)
  (cd "$deps/src" && for d in "$pkg"_*.dsc; do dpkg-source --no-check -x "$d" >/dev/null; done)
}

cm() {  # cm <source dir> <build dir> <cmake args...>
  local s="$1" b="$2"; shift 2
  emcmake cmake -S "$s" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" >/dev/null
}

fetch libsdl2
sdl_src=$(ls -d "$deps/src"/libsdl2-[0-9]*/ | head -1)
if [ ! -f "$prefix/lib/libSDL2.a" ]; then
  cm "$sdl_src" "$deps/build-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  cmake --build "$deps/build-sdl2" -j "$jobs" >/dev/null
  cmake --install "$deps/build-sdl2" >/dev/null
fi

fetch bullet
bullet_src=$(ls -d "$deps/src"/bullet-[0-9]*/ | head -1)
if [ ! -f "$prefix/lib/libBulletDynamics.a" ]; then
  cm "$bullet_src" "$deps/build-bullet" -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON
  cmake --build "$deps/build-bullet" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$prefix/include/bullet"
  (cd "$bullet_src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  find "$deps/build-bullet" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' | \
    xargs -I{} cp {} "$prefix/lib/"
fi

fetch recastnavigation
recast_src=$(ls -d "$deps/src"/recastnavigation-[0-9]*/ | head -1)
if [ ! -f "$prefix/lib/libDetourCrowd.a" ]; then
  cm "$recast_src" "$deps/build-recast" -DBUILD_SHARED_LIBS=OFF -DRECASTNAVIGATION_DEMO=OFF \
    -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
  cmake --build "$deps/build-recast" -j "$jobs" >/dev/null
  cmake --install "$deps/build-recast" >/dev/null
fi

fetch sqlite3
sqlite_src=$(ls -d "$deps/src"/sqlite3-[0-9]*/ | head -1)
if [ ! -f "$prefix/lib/.sqlite-v2" ]; then
  mkdir -p "$deps/build-sqlite"
  if [ ! -f "$deps/build-sqlite/sqlite3.c" ]; then
    (cd "$deps/build-sqlite" && "$sqlite_src/configure" >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
  fi
  # No write-ahead log: the browser's file system has no shared memory; a commit is whole
  # in the file once it returns, and the page copies the file to IndexedDB after it.
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_WAL \
    -c "$deps/build-sqlite/sqlite3.c" -o "$deps/build-sqlite/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$deps/build-sqlite/sqlite3.o"
  cp "$deps/build-sqlite/sqlite3.h" "$prefix/include/"
  touch "$prefix/lib/.sqlite-v2"
fi
touch "$stamp"
