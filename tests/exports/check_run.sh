#!/usr/bin/env bash
# One run of the tool per text encoding on a sample image, every file
# written, and the exports checked against each other and against the text
# reports of the same run (check_exports.py).
#
#   check_run.sh ZT8DUMP ZT8_SAMPLE_ROM WORK
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 ZT8DUMP ZT8_SAMPLE_ROM WORK" >&2
  exit 2
fi
zt8dump=$1
sample_rom=$2
work=$3
checker=$(dirname "$0")/check_exports.py

rm -rf "$work"
status=0
for run in "sjis:--seed 1" "utf-8:--seed 7 --layout 6m"; do
  encoding=${run%%:*}
  folder=$work/$encoding
  mkdir -p "$folder"
  # shellcheck disable=SC2086  # the options are words
  "$sample_rom" "$folder/sample.smc" ${run#*:} >/dev/null
  echo "== exports of a run with --encoding $encoding"
  "$zt8dump" -o "$folder" --format all --encoding "$encoding" \
    "$folder/sample.smc" >/dev/null
  "${ZT8_PYTHON:-python3}" "$checker" "$folder" || status=1
done
exit "$status"
