#!/usr/bin/env bash
# The speed of `zt8dump patch -o OUT.bps BASE ItemData.csv`, with all 229
# item rows edited (each price moved by one), against `cp BASE OUT`: what
# making a patch of a 4 MiB image costs beside copying it. The two are
# timed side by side in one hyperfine run, each through the shell; the
# patch replaces the OUT of the run before, as `cp` does.
#
# The goal: patch takes at most twice as long as cp. Prints each mean, the
# ratio and whether the goal holds; exits 1 when it does not.
#
# Usage: bench/patch_speed.sh [BUILD_DIR]   (default: build)
#        ZT8_BENCH_RUNS=N sets the timed runs per command (default 200).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
runs=${ZT8_BENCH_RUNS:-200}

source bench/common.sh
build_if_missing "$build" zt8dump zt8-sample-rom -- "$build/zt8dump" \
  "$build/zt8-sample-rom"
bash scripts/install-packages.sh hyperfine >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/zt8-sample-rom" base.smc
"$build/zt8dump" --format csv base.smc >/dev/null
edit_every_price ItemData.csv items.csv
zt8dump=$build/zt8dump
"$zt8dump" patch -o out.bps base.smc items.csv >/dev/null
if ! hyperfine --warmup 10 --runs "$runs" --export-json times.json \
  --output=null \
  --command-name cp "cp base.smc copy.smc" \
  --command-name patch "$zt8dump patch --force -o out.bps base.smc items.csv" \
  >hyperfine.log 2>&1; then
  cat hyperfine.log >&2
  exit 1
fi
python3 - times.json <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
base = results["cp"]["mean"]
for name in ("cp", "patch"):
    r = results[name]
    print(f"  {name:6s} {r['mean'] * 1000:7.2f} ms ± {r['stddev'] * 1000:4.2f}"
          f"  {r['mean'] / base:5.2f}")
ratio = results["patch"]["mean"] / base
held = ratio <= 2.0
print(f"  goal: patch ≤ 2.0 × cp: {ratio:.2f}, {'held' if held else 'MISSED'}")
sys.exit(0 if held else 1)
PY
