#!/usr/bin/env bash
# Whole runs against `cat ROM > /dev/null`, timed by turns: each run of the
# tool follows a run of cat, and the figure is the median of the ratios of
# the pairs (bench/paired_timer.cpp). On the worst-case sample ROM (names as
# long as possible, the string table filling the end of a 4 MiB image):
#
# - a text run replacing the reports of the run before (`zt8dump ROM` in
#   the folder of the reports, as a user runs it);
# - a text run into an empty folder (its reports removed before each run,
#   untimed);
# - the same replacing, with --encoding utf-8;
# - --format all, replacing.
#
# Both commands run on one CPU (taskset, where there is one) so that the
# machine's other work disturbs the pair alike. The program is copied
# first and its copy's pages dropped from the page cache, so that it is
# read as an installed program is, not as the linker left it. Each run is
# measured twice: with the ROM read back from the disk, and as the sample
# builder wrote it.
#
# The goals: the text runs at most 1.0× cat, --format all at most 2.0×.
#
# Usage: bench/paired_runs.sh [BUILD_DIR]   (default: build)
#        ZT8_BENCH_PAIRS=N sets the pairs per command (default 400);
#        ZT8_BENCH_CPU=K the CPU to run on (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
pairs=${ZT8_BENCH_PAIRS:-400}
cpu=${ZT8_BENCH_CPU:-1}

source bench/common.sh
build_if_missing "$build" zt8dump zt8-sample-rom zt8-paired-timer -- \
  "$build/zt8dump" "$build/zt8-sample-rom" "$build/zt8-paired-timer"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/zt8-sample-rom" "$work/worst.smc" --worst-case
cp "$build/zt8dump" "$work/zt8dump"
drop_from_cache "$work/zt8dump"
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$cpu"); fi
timer=$build/zt8-paired-timer
rom=$work/worst.smc
zt8dump=$work/zt8dump
cat=$(command -v cat)

mkdir "$work/replace" "$work/new" "$work/utf8" "$work/all"
measure() {  # NAME FOLDER [--prepare CMD] ARGS...
  local name=$1 folder=$2
  shift 2
  local prepare=()
  if [ "$1" = --prepare ]; then prepare=(--prepare "$2"); shift 2; fi
  (cd "$work/$folder" && "$zt8dump" "$@" >/dev/null &&
    printf '%-12s ' "$name" &&
    "${pin[@]}" "$timer" "$pairs" "${prepare[@]}" "$cat" "$rom" -- \
      "$zt8dump" "$@")
}
series() {
  echo "A: cat of the ROM to /dev/null; B: the tool; $pairs pairs each;" \
    "the ROM $1"
  measure replacing replace "$rom"
  measure new new --prepare "rm -f MonsterData.txt ItemData.txt" "$rom"
  measure utf-8 utf8 --encoding utf-8 "$rom"
  measure all all --format all "$rom"
}
# How the ROM's pages sit in the page cache changes cat's time by a third
# (the tool reads only a fiftieth of the image): read back from the disk,
# as a ROM a user has is, and as the sample builder's one write left them.
drop_from_cache "$rom"
series "read back from the disk"
"$build/zt8-sample-rom" "$rom" --worst-case
series "as written by the sample builder"
