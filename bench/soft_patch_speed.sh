#!/usr/bin/env bash
# The speed of the dump of a BPS patch given in a ROM's place,
# `zt8dump --base BASE hack.bps`, against the dump of the image it makes,
# `zt8dump hack.smc`: what reading a hack as a patch costs beside reading
# it patched. The patch changes every item's price (all 229 rows of
# ItemData.csv edited, as bench/patch_speed.sh edits them), made by
# `zt8dump patch`, on the 4 MiB sample. The two are timed by turns
# (zt8-paired-timer), each in a folder of its own replacing its reports of
# the run before; the figure is the median of the pairs' ratios.
#
# The goal: the dump of base and patch at most 1.3× the dump of the
# patched image. Prints the timer's lines and whether the goal holds;
# exits 1 when it does not.
#
# Usage: bench/soft_patch_speed.sh [BUILD_DIR]   (default: build)
#        ZT8_BENCH_PAIRS=N sets the pairs (default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
pairs=${ZT8_BENCH_PAIRS:-300}

source bench/common.sh
build_if_missing "$build" zt8dump zt8-sample-rom zt8-paired-timer -- \
  "$build/zt8dump" "$build/zt8-sample-rom" "$build/zt8-paired-timer"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/zt8-sample-rom" base.smc
"$build/zt8dump" --format csv base.smc >/dev/null
edit_every_price ItemData.csv items.csv
zt8dump=$build/zt8dump
"$zt8dump" patch -o hack.bps base.smc items.csv >/dev/null
"$zt8dump" patch -o hack.smc base.smc items.csv >/dev/null
# Every input held in the page cache as a file read from the disk is (a
# file just written whole is held in larger pieces, which would flatter
# reading it).
drop_from_cache base.smc hack.bps hack.smc
cat base.smc hack.bps hack.smc >/dev/null
mkdir patched soft
"$zt8dump" -o patched hack.smc >/dev/null
"$zt8dump" -o soft --base base.smc hack.bps >/dev/null
cmp patched/MonsterData.txt soft/MonsterData.txt
cmp patched/ItemData.txt soft/ItemData.txt
"$build/zt8-paired-timer" "$pairs" "$zt8dump" -o patched hack.smc -- \
  "$zt8dump" -o soft --base base.smc hack.bps | tee timer.log
python3 - timer.log <<'PY'
import re, sys
text = open(sys.argv[1]).read()
ratio = float(re.search(r"B/A ([0-9.]+)", text).group(1))
held = ratio <= 1.3
print(f"  goal: base + patch ≤ 1.3 × the patched image: {ratio:.2f},"
      f" {'held' if held else 'MISSED'}")
sys.exit(0 if held else 1)
PY
