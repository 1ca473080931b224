#!/usr/bin/env bash
# Run under a display by the package checks:
#   start_window.sh LOADED COMMAND [ARGUMENT...]
# starts the window with the command, waits until it is shown with its title and icon,
# writes the shared libraries it has loaded to the file LOADED, then closes it with its
# menu ("Soubor", "Konec") and expects it to end with status 0.
set -euo pipefail
loaded=$1
shift
. "$(dirname "$(realpath "$0")")/../../tools/need.sh"
need xdotool xdotool
need xprop x11-utils

"$@" &
pid=$!
stop() {
  kill "$pid" 2>/dev/null || true
  echo "start_window: $*" >&2
  exit 1
}

# The waits are bounds for a broken start, not measurements; ZAK_WINDOW_WAIT (seconds)
# makes room for a command that builds the window first.
windows=$(timeout "${ZAK_WINDOW_WAIT:-60}" xdotool search --sync --onlyvisible --name '^ZAK Manager v\.0\.1$') ||
  stop "no window titled \"ZAK Manager v.0.1\" appeared"
win=${windows%%$'\n'*}
xprop -id "$win" _NET_WM_ICON | grep '^_NET_WM_ICON(CARDINAL) = ' >/dev/null || stop "the window has no icon"
awk '$6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" | sort -u >"$loaded"

# With ZAK_WINDOW_DOWNLOAD=1 the window must reach its COM1: F3 downloads, which opens the
# port that ZAK_COM1 names in the window's own environment.
if [ "${ZAK_WINDOW_DOWNLOAD:-0}" = 1 ]; then
  winpid=$(xdotool getwindowpid "$win")
  com1=$(tr '\0' '\n' <"/proc/$winpid/environ" | sed -n 's/^ZAK_COM1=//p')
  [ -n "$com1" ] || stop "the window has no ZAK_COM1"
  xdotool windowfocus --sync "$win" key --clearmodifiers F3
  for _ in $(seq 50); do
    ls -l "/proc/$winpid/fd" 2>/dev/null | grep -q -- "-> $(realpath "$com1")\$" && break
    sleep 0.2
  done
  ls -l "/proc/$winpid/fd" | grep -q -- "-> $(realpath "$com1")\$" ||
    stop "F3 did not open the window's COM1 ($com1)"
  sleep 3  # the download of the simulated unit's five keys
fi

xdotool windowfocus --sync "$win" key --clearmodifiers alt+s k
timeout 30 tail --pid="$pid" -f /dev/null || stop "the window did not end after Soubor, Konec"
wait "$pid" || stop "the window ended with status $?"
