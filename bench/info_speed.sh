#!/usr/bin/env bash
# The speed of `zt8dump info ROM` against what a user checking a file by
# hand runs: `sha256sum ROM; sha1sum ROM; md5sum ROM; cksum ROM`, one after
# another (cksum stands in for a CRC-32 tool; it costs the same). Both are
# timed side by side in one hyperfine run, each through the shell (hyperfine
# takes the shell's own start off), on sample images of 4 MiB, 4 MiB with a
# copier header and 6 MiB.
#
# The goals: without a copier header info takes at most half as long as the
# four tools (its image digests are the file's, so one read feeds four
# digests); with one, at most as long (it computes eight digests). Prints
# each mean, its ratio to the four tools and whether the goal holds; exits 1
# when one does not.
#
# Usage: bench/info_speed.sh [BUILD_DIR]   (default: build)
#        ZT8_BENCH_RUNS=N sets the timed runs per command (default 100).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
runs=${ZT8_BENCH_RUNS:-100}

source bench/common.sh
build_if_missing "$build" zt8dump zt8-sample-rom -- \
  "$build/zt8dump" "$build/zt8-sample-rom"
bash scripts/install-packages.sh hyperfine >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/zt8-sample-rom" 4m.smc
"$build/zt8-sample-rom" 4m-header.smc --layout 4m-header
"$build/zt8-sample-rom" 6m.smc --layout 6m
zt8dump=$build/zt8dump

commands=()
for rom in 4m 4m-header 6m; do
  commands+=(--command-name "tools $rom"
    "sha256sum $rom.smc; sha1sum $rom.smc; md5sum $rom.smc; cksum $rom.smc")
  commands+=(--command-name "info $rom" "$zt8dump info $rom.smc")
done
if ! hyperfine --warmup 10 --runs "$runs" --export-json times.json \
  --output=null "${commands[@]}" >hyperfine.log 2>&1; then
  cat hyperfine.log >&2
  exit 1
fi

echo "$(nproc) CPUs; SHA instructions: $(grep -qw sha_ni /proc/cpuinfo &&
  echo yes || echo no)"
python3 - times.json <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
missed = 0
print(f"{'image':10s} {'four tools':>16s} {'zt8dump info':>16s}  ratio  goal")
for rom, goal in (("4m", 0.5), ("4m-header", 1.0), ("6m", 0.5)):
    tools, info = results[f"tools {rom}"], results[f"info {rom}"]
    ratio = info["mean"] / tools["mean"]
    held = ratio <= goal
    missed += not held
    print(f"{rom:10s} {tools['mean'] * 1000:7.2f} ms ± {tools['stddev'] * 1000:4.2f}"
          f" {info['mean'] * 1000:7.2f} ms ± {info['stddev'] * 1000:4.2f}"
          f"  {ratio:5.2f}  ≤ {goal:.1f} {'held' if held else 'MISSED'}")
sys.exit(1 if missed else 0)
EOF
