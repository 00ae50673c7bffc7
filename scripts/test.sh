#!/bin/sh
# Installs what is missing, builds, and runs every test: window tests offscreen, the
# end-to-end ones on a virtual X display.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh quorvane_tests
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
  ctest --test-dir build --output-on-failure -j4 --timeout 300
