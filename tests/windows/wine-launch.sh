#!/usr/bin/env bash
# Runs one Windows test program under Wine for ctest and its test discovery:
#   wine-launch.sh WINE PROGRAM.exe ARGS...
# Now and then Wine ends a program before the program has begun: a failing
# status in a few milliseconds, and not a byte written (seen once in some
# thousands of launches). Such a launch is made again,
# up to twice. A program that wrote anything has run, and its status stands:
# a test that fails is never run again. Each launch made again is said on
# standard error and, when ZT8_WINE_RELAUNCH_LOG names a file, added to it.
set -u
wine=$1
shift
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for launch in 1 2 3; do
  "$wine" "$@" >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ]; then
    break
  fi
  if [ "$launch" -lt 3 ]; then
    line="wine-launch: $* ended with status $status before writing anything; launched again"
    echo "$line" >&2
    if [ -n "${ZT8_WINE_RELAUNCH_LOG:-}" ]; then
      echo "$line" >>"$ZT8_WINE_RELAUNCH_LOG"
    fi
  fi
done
cat "$out"
cat "$err" >&2
exit "$status"
