#!/usr/bin/env bash
# Peak memory (maximum resident set size, from /usr/bin/time -v) of full runs
# of zt8dump: on the worst-case sample ROM, on 6 MiB images whose string
# table runs to the end of the file (noise codes, with the 959 terminators
# spread to the last byte, and with no terminator at all), and, as the floor,
# on a file that is refused by its size before anything is read.
# Usage: bench/memory.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
source bench/common.sh
build_if_missing "$build" zt8dump zt8-sample-rom zt8-e2e-rom -- \
  "$build/zt8dump" "$build/zt8-sample-rom" "$build/tests/e2e/zt8-e2e-rom"
bash scripts/install-packages.sh time >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/zt8-sample-rom" "$work/worst-case.smc" --worst-case
"$build/tests/e2e/zt8-e2e-rom" "$work/long-table-6m.smc" long-table 6m
"$build/tests/e2e/zt8-e2e-rom" "$work/no-terminator-6m.smc" no-terminator 6m
head -c 1000 /dev/zero >"$work/wrong-size.smc"
cd "$work"

# The largest peak of five runs, in KiB, and the run's exit status.
peak() {
  local most=0 kib status
  for _ in 1 2 3 4 5; do
    status=0
    /usr/bin/time -v "$build/zt8dump" "$1" >/dev/null 2>time.txt || status=$?
    kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most $status"
}

printf '%-22s %10s %s\n' "image" "peak RSS" "exit"
for rom in wrong-size worst-case long-table-6m no-terminator-6m; do
  read -r kib status < <(peak "$rom.smc")
  printf '%-22s %7d KiB %s\n' "$rom" "$kib" "$status"
done
