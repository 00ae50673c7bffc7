#!/bin/sh
# Configures (once) and builds into ./build with Ninja. Builds the targets given, or
# everything. QUORVANE_CCACHE=1 builds through ccache: a first build with an empty cache
# takes longer (303 s instead of 273 s here), later build folders and rebuilds after a
# checkout mostly hit the cache.
set -eu
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  launcher=""
  [ "${QUORVANE_CCACHE:-0}" = 1 ] && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher
fi
# The precompiled headers are cached only with these (ccache's own advice for them).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
[ $# -eq 0 ] || set -- --target "$@"
cmake --build build "$@"
