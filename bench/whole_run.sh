#!/usr/bin/env bash
# Times a full run of zt8dump on the worst-case sample ROM (names as long as
# possible, the string table filling the end of a 4 MiB image) beside `cat`
# of the same file to /dev/null, and prints how many times slower the run is:
# once writing the reports into an empty folder, once replacing the reports
# of the run before (whose data the file system may still be writing back).
# Usage: bench/whole_run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
[ -x "$build/zt8dump" ] || cmake --workflow --preset default >/dev/null
if ! command -v hyperfine >/dev/null; then
  apt-get install -y hyperfine >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/zt8-sample-rom" "$work/worst.smc" --worst-case
cd "$work"

# Mean seconds of each command, one line each, in the order given.
means() {
  hyperfine -N --warmup 20 --runs 300 --export-csv times.csv "$@" >/dev/null 2>&1
  tail -n +2 times.csv | cut -d, -f2
}

read -r -d '' cat_s fresh_s < <(means --prepare "rm -f MonsterData.txt ItemData.txt" \
  "cat worst.smc" "$build/zt8dump worst.smc"; printf '\0') || true
replace_s=$(means "$build/zt8dump worst.smc")

awk -v cat="$cat_s" -v fresh="$fresh_s" -v replace="$replace_s" 'BEGIN {
  printf "cat of the ROM to /dev/null:   %.2f ms\n", cat * 1000
  printf "full run, new reports:         %.2f ms  (%.2fx cat)\n", fresh * 1000, fresh / cat
  printf "full run, replacing reports:   %.2f ms  (%.2fx cat)\n", replace * 1000, replace / cat
}'
