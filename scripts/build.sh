#!/bin/sh
# Configures (once) and builds into ./build with Ninja; ccache speeds rebuilds where present.
# Builds the targets given, or everything.
set -eu
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  launcher=""
  command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher
fi
# The precompiled headers are cached only with these (ccache's own advice for them).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
[ $# -eq 0 ] || set -- --target "$@"
cmake --build build "$@"
