#!/bin/sh
# Tests only: runs a command beside a fresh, unlocked Secret Service (gnome-keyring) in a home of
# its own. Start it under dbus-run-session.
set -eu
home=$(mktemp -d)
trap 'kill "$keyring" 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf 'test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
tries=0
until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || { echo "no Secret Service came up" >&2; exit 1; }
  sleep 0.1
done
SORVIK_TEST_KEYRING=1 "$@"
