#!/bin/sh
# Installs what is missing, builds, installs the program into a prefix in the user's home
# (QUORVANE_PREFIX, by default ~/.local) and starts it from there: it keeps the user's
# files in the per-user data folder, never in the build tree.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh quorvane quorvane_webengine
prefix="${QUORVANE_PREFIX:-$HOME/.local}"
cmake --install build --prefix "$prefix" >/dev/null
exec "$prefix/bin/quorvane" "$@"
