#!/usr/bin/env bash
# The UTF-8 text reports are the Shift-JIS ones converted with code page 932
# by iconv, byte for byte, on every sample layout and the worst-case image.
#
#   utf8_reports.sh ZT8DUMP SAMPLE_ROM_TOOL
set -euo pipefail
zt8dump=$(realpath "$1")
sample=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/zt8-utf8.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
for image in 4m 4m-header 6m worst-case; do
  if [ "$image" = worst-case ]; then
    "$sample" rom.smc --worst-case
  else
    "$sample" rom.smc --layout "$image" --seed 7
  fi
  mkdir -p sjis utf8
  "$zt8dump" -o sjis rom.smc >/dev/null
  "$zt8dump" -o utf8 --encoding utf-8 rom.smc >/dev/null
  for report in MonsterData.txt ItemData.txt; do
    if ! iconv -f CP932 -t UTF-8 "sjis/$report" | cmp -s - "utf8/$report"; then
      echo "FAIL [$image]: utf8/$report is not sjis/$report converted" >&2
      failures=$((failures + 1))
    fi
    if [ "$(head -c 3 "utf8/$report" | od -An -tx1 | tr -d ' ')" = efbbbf ]; then
      echo "FAIL [$image]: utf8/$report starts with a byte order mark" >&2
      failures=$((failures + 1))
    fi
  done
  rm -rf sjis utf8 rom.smc
done
[ "$failures" -eq 0 ] && echo "ok: UTF-8 reports equal iconv's conversion"
