#!/usr/bin/env bash
# Runs zt8dump.exe once under Wine, as a ROM dropped on its icon would: the
# ROM's path on its command line, started in folder WORK_DIR. The program
# is a GUI program and ends with a message box; the one box that appears
# must be the completion box (終了), which is answered with Return.
#
# usage: wine_run.sh ZT8DUMP_EXE ROM WORK_DIR
# Exit status: the program's, or 1 when the box did not come or the program
# did not end. Everything runs in a fresh Wine prefix on a private Xvfb
# display; the script ends its own Xvfb (by pid) and its prefix's server.
set -uo pipefail

exe=$(realpath "${1:?ZT8DUMP_EXE}")
rom=$(realpath "${2:?ROM}")
work=$(realpath "${3:?WORK_DIR}")
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || wine=$(command -v wine)

tmp=$(mktemp -d /tmp/zt8-pkg-wine-XXXXXXXX)
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all LANG=C.UTF-8
unset LC_ALL
xvfb_pid=
exe_pid=
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  if [ -d "$WINEPREFIX" ]; then wineserver -k >/dev/null 2>&1; fi
  if [ -n "$exe_pid" ]; then wait "$exe_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

xdo() { timeout 10 xdotool "$@"; }

# shellcheck source=tests/windows/wine_session.sh
source "$(dirname "$(realpath "$0")")/../windows/wine_session.sh"
start_display
make_prefix

# Started as Explorer starts it (through `start`, with no standard handles
# of the script's): a program whose standard output is a file writes its
# text there rather than in a box.
(cd "$work" && exec "$wine" cmd /c start /wait "Z:${exe//\//\\}" \
  "Z:${rom//\//\\}") >"$tmp/wine.log" 2>&1 &
exe_pid=$!

# The display is this script's own: the first visible window is the box.
box=
deadline=$((SECONDS + 30))
while ((SECONDS < deadline)) && kill -0 "$exe_pid" 2>/dev/null; do
  box=$(xdo search --onlyvisible --name '.' 2>/dev/null | head -n 1)
  [ -n "$box" ] && break
  sleep 0.2
done
status=0
if [ -z "$box" ]; then
  echo "no message box appeared" >&2
  status=1
else
  name=$(xdo getwindowname "$box")
  if [ "$name" != '終了' ]; then
    echo "the box is captioned '$name', not '終了'" >&2
    status=1
  fi
  if ! { xdo windowfocus --sync "$box" && xdo key Return; }; then
    echo "could not answer the box" >&2
    status=1
  fi
fi

deadline=$((SECONDS + 20))
while kill -0 "$exe_pid" 2>/dev/null && ((SECONDS < deadline)); do
  sleep 0.2
done
if kill -0 "$exe_pid" 2>/dev/null; then
  echo "the program did not end" >&2
  cat "$tmp/wine.log" >&2
  exit 1
fi
exe_status=0
wait "$exe_pid" || exe_status=$?
exe_pid=
if ((status)); then
  cat "$tmp/wine.log" >&2
  exit 1
fi
exit "$exe_status"
