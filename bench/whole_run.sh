#!/usr/bin/env bash
# The whole-run benchmark, on the worst-case sample ROM (names as long as
# possible, the string table filling the end of a 4 MiB image):
#
# - time, in one hyperfine run (no shell, many runs, side by side so that
#   they share the machine's state): `cat` of the ROM to /dev/null, a full
#   run into an empty folder, a full run replacing the reports of the run
#   before, the same with --encoding utf-8, and with --format all; each mean
#   and its ratio to cat;
# - the system calls of one full run (strace -f -c), into an empty folder
#   and over the reports of a run before;
# - the peak memory (maximum resident set size from /usr/bin/time -v) of a
#   full run and of a run with --format all, the largest of five.
#
# The goals: a full run no slower than cat (≤ 1.0×), new or replacing; a
# run with every format at most 2.0× cat; at most 120 system calls; under
# 4 MiB at peak.
#
# Usage: bench/whole_run.sh [BUILD_DIR]   (default: build)
#        ZT8_BENCH_RUNS=N sets the timed runs per command (default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
runs=${ZT8_BENCH_RUNS:-300}

source bench/common.sh
build_if_missing "$build" zt8dump zt8-sample-rom -- \
  "$build/zt8dump" "$build/zt8-sample-rom"
bash scripts/install-packages.sh hyperfine strace time >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/zt8-sample-rom" "$work/worst.smc" --worst-case
# The program is run from a copy whose pages were dropped from the page
# cache, so that it is read as an installed program is, not as the linker
# left it; the ROM's pages are dropped too, so that it is read back as a
# ROM from the disk is (as the builder's write left them, cat's time of
# the same image moved between 1.2 and 1.8 ms from one script run to the
# next).
cp "$build/zt8dump" "$work/zt8dump"
drop_from_cache "$work/zt8dump" "$work/worst.smc"
zt8dump=$work/zt8dump
mkdir "$work/run"
cd "$work/run"

# --- time -------------------------------------------------------------------
# The runs are made as a user makes them, in the folder of the reports. The
# commands run one after another, each first warmed up, so each replaces
# what its own run before wrote; before each run of "new" the reports are
# removed, so that it writes into an empty folder. hyperfine discards the
# commands' output (cat's goes to /dev/null).
if ! hyperfine -N --warmup 20 --runs "$runs" --export-json ../times.json \
  --prepare "true" --prepare "rm -f MonsterData.txt ItemData.txt" \
  --prepare "true" --prepare "true" --prepare "true" \
  --command-name cat "cat ../worst.smc" \
  --command-name new "$zt8dump ../worst.smc" \
  --command-name replace "$zt8dump ../worst.smc" \
  --command-name utf8 "$zt8dump --encoding utf-8 ../worst.smc" \
  --command-name all "$zt8dump --format all ../worst.smc" \
  >../hyperfine.log 2>&1; then
  cat ../hyperfine.log >&2
  exit 1
fi
cd "$work"

python3 - times.json <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
cat = results["cat"]["mean"]
rows = [
    ("cat", "cat of the ROM to /dev/null"),
    ("new", "full run, into an empty folder"),
    ("replace", "full run, replacing the reports"),
    ("utf8", "--encoding utf-8, replacing"),
    ("all", "--format all, replacing"),
]
for key, label in rows:
    r = results[key]
    ratio = "" if key == "cat" else f"  {r['mean'] / cat:5.2f}x cat"
    print(f"{label:34s} {r['mean'] * 1000:6.2f} ms ± {r['stddev'] * 1000:4.2f}"
          f"{ratio}")
EOF

# --- system calls -----------------------------------------------------------
# Every call of the process, from its execve to its exit.
syscalls() {
  strace -f -c -o strace.txt "$zt8dump" "$@" >/dev/null 2>&1
  awk '$NF == "total" { print $4 }' strace.txt
}
# The calls of the last count by name, most first, on one line.
breakdown() {
  awk '$1 ~ /^[0-9.]+$/ && $NF != "total" { print $4, $NF }' strace.txt |
    sort -k1,1rn -k2 | awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1 }
                             END { print "" }'
}
mkdir sc && cd sc
new_calls=$(syscalls ../worst.smc)
new_breakdown=$(breakdown)
replace_calls=$(syscalls ../worst.smc)
all_calls=$(syscalls --format all ../worst.smc)
cd "$work"
echo
echo "system calls, full run into an empty folder: $new_calls"
echo "  ($new_breakdown)"
echo "system calls, full run replacing the reports: $replace_calls"
echo "system calls, --format all, replacing:        $all_calls"

# --- memory -----------------------------------------------------------------
# The largest peak of five runs, in KiB.
peak() {
  local most=0 kib
  for _ in 1 2 3 4 5; do
    /usr/bin/time -v "$zt8dump" "$@" >/dev/null 2>time.txt
    kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}
mkdir peak && cd peak
full_kib=$(peak ../worst.smc)
all_kib=$(peak --format all ../worst.smc)
cd "$work"
echo
awk -v full="$full_kib" -v all="$all_kib" 'BEGIN {
  printf "peak memory, full run:     %6d KiB (%.2f MiB)\n", full, full / 1024
  printf "peak memory, --format all: %6d KiB (%.2f MiB)\n", all, all / 1024
}'
