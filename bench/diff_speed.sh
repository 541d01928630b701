#!/usr/bin/env bash
# The speed of `zt8dump diff A B` against `sha1sum A B`, what a user who
# only wants to know whether two files differ runs, with `cmp -l A B` (a
# byte-level list of what differs) beside them. The three are timed side by
# side in one hyperfine run, each through the shell (hyperfine takes the
# shell's own start off), on two pairs of 4 MiB sample images: the sample
# and its copy with chosen edits (a monster's attack, an item's price, a
# name, 3 bytes of code), and the samples of two seeds, in which every
# record and some 420 of the strings differ (some 10,300 lines of
# summary).
#
# The goal: diff, which prints both images' SHA-1 and so reads and hashes
# both files too, takes at most half as long as sha1sum. Prints, per pair,
# each mean, its ratio to sha1sum and whether the goal holds; exits 1 when
# it does not for either pair.
#
# Usage: bench/diff_speed.sh [BUILD_DIR]   (default: build)
#        ZT8_BENCH_RUNS=N sets the timed runs per command (default 200).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
runs=${ZT8_BENCH_RUNS:-200}

e2e=$build/tests/e2e/zt8-e2e-rom
source bench/common.sh
build_if_missing "$build" zt8dump zt8-e2e-rom -- "$build/zt8dump" "$e2e"
bash scripts/install-packages.sh hyperfine >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$e2e" old.smc sample
"$e2e" new.smc edited
"$e2e" seed2.smc sample 4m 2
zt8dump=$build/zt8dump

echo "$(nproc) CPUs; SHA instructions: $(grep -qw sha_ni /proc/cpuinfo &&
  echo yes || echo no)"
status=0
for pair in "old.smc new.smc" "old.smc seed2.smc"; do
  if ! hyperfine --warmup 10 --runs "$runs" --export-json times.json \
    --output=null -i \
    --command-name sha1sum "sha1sum $pair" \
    --command-name diff "$zt8dump diff $pair" \
    --command-name cmp "cmp -l $pair" >hyperfine.log 2>&1; then
    cat hyperfine.log >&2
    exit 1
  fi
  echo "$pair:"
  python3 - times.json <<'PY' || status=1
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
base = results["sha1sum"]["mean"]
for name in ("sha1sum", "diff", "cmp"):
    r = results[name]
    print(f"  {name:8s} {r['mean'] * 1000:7.2f} ms ± {r['stddev'] * 1000:4.2f}"
          f"  {r['mean'] / base:5.2f}")
ratio = results["diff"]["mean"] / base
held = ratio <= 0.5
print(f"  goal: diff ≤ 0.5 × sha1sum: {ratio:.2f}, "
      f"{'held' if held else 'MISSED'}")
sys.exit(0 if held else 1)
PY
done
exit $status
