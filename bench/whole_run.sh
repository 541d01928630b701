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

if [ ! -x "$build/zt8dump" ] || [ ! -x "$build/zt8-sample-rom" ]; then
  if [ "$build" = "$(realpath -m build)" ]; then
    cmake --preset default >/dev/null
  else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" --target zt8dump zt8-sample-rom >/dev/null
fi
bash scripts/install-packages.sh hyperfine strace time >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/zt8-sample-rom" "$work/worst.smc" --worst-case
cd "$work"
zt8dump=$build/zt8dump
mkdir new replace utf8 all

# --- time -------------------------------------------------------------------
# Each command has its own folder. Before each run of "new" its reports are
# removed, so that it writes into an empty folder; the others replace what
# their run before wrote (the warm-up runs leave it there for the first).
# hyperfine discards the commands' output (cat's goes to /dev/null).
if ! hyperfine -N --warmup 20 --runs "$runs" --export-json times.json \
  --prepare "true" --prepare "rm -f new/MonsterData.txt new/ItemData.txt" \
  --prepare "true" --prepare "true" --prepare "true" \
  --command-name cat "cat worst.smc" \
  --command-name new "$zt8dump -o new worst.smc" \
  --command-name replace "$zt8dump -o replace worst.smc" \
  --command-name utf8 "$zt8dump -o utf8 --encoding utf-8 worst.smc" \
  --command-name all "$zt8dump -o all --format all worst.smc" \
  >hyperfine.log 2>&1; then
  cat hyperfine.log >&2
  exit 1
fi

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
rm -rf sc && mkdir sc
new_calls=$(syscalls -o sc worst.smc)
new_breakdown=$(breakdown)
replace_calls=$(syscalls -o sc worst.smc)
all_calls=$(syscalls -o sc --format all worst.smc)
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
full_kib=$(peak -o replace worst.smc)
all_kib=$(peak -o all --format all worst.smc)
echo
awk -v full="$full_kib" -v all="$all_kib" 'BEGIN {
  printf "peak memory, full run:     %6d KiB (%.2f MiB)\n", full, full / 1024
  printf "peak memory, --format all: %6d KiB (%.2f MiB)\n", all, all / 1024
}'
