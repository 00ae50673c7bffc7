#!/bin/sh
# Starts or stops a headless sway for the Wayland clipboard tests; the tests reach it
# through the socket <folder>/wayland.
# Usage: headless-sway.sh start|stop <folder>
set -eu
action=$1
folder=$2

stop() {
  if [ -f "$folder/pid" ]; then
    pid=$(cat "$folder/pid")
    if kill "$pid" 2>/dev/null; then
      tries=0
      while kill -0 "$pid" 2>/dev/null && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
      done
    fi
  fi
  rm -rf "$folder"
}

case "$action" in
stop)
  stop
  ;;
start)
  # Whatever an interrupted run left behind goes first.
  stop
  mkdir -p "$folder/run"
  # Whatever the umask: sway's user reaches its folder and reads its configuration.
  chmod 755 "$folder"
  chmod 700 "$folder/run"
  printf 'xwayland disable\n' >"$folder/config"
  chmod 644 "$folder/config"
  as_user=""
  # sway refuses to run as root.
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$folder/run"
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  fi
  # Nothing of ctest's stays open in it, or ctest would wait for it.
  env -i PATH=/usr/bin:/bin HOME="$folder/run" XDG_RUNTIME_DIR="$folder/run" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    $as_user sway -c "$folder/config" >"$folder/log" 2>&1 </dev/null &
  echo $! >"$folder/pid"
  tries=0
  while [ $tries -lt 600 ]; do
    for socket in "$folder"/run/wayland-*; do
      if [ -S "$socket" ]; then
        ln -s "$socket" "$folder/wayland"
        exit 0
      fi
    done
    if ! kill -0 "$(cat "$folder/pid")" 2>/dev/null; then
      break
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  echo "sway did not start:" >&2
  cat "$folder/log" >&2
  stop
  exit 1
  ;;
*)
  echo "usage: $0 start|stop <folder>" >&2
  exit 2
  ;;
esac
