#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ (Clang, libFuzzer, ASan + UBSan),
# replays the kept regression inputs, then runs each target for a bounded
# time on the seed corpus cut from the sample images. A crash, a leak, a
# timeout (-timeout) or running out of memory (-rss_limit_mb) fails the run.
#
#   fuzz/run-fuzzers.sh [SECONDS_PER_TARGET]   (default 60)
#
# ZT8_FUZZ_BUILD names another build folder. A failing input is left in
# <build>/artifacts/; once the fault is mended, keep it in
# fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${ZT8_FUZZ_BUILD:-build-fuzz}
targets=(fixed_strings whole_run edit_reader patch_reader)

cxx=${ZT8_FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  for candidate in clang++-14 clang++; do
    if command -v "$candidate" >/dev/null; then
      cxx=$candidate
      break
    fi
  done
fi
if [ -z "$cxx" ]; then
  echo "run-fuzzers: no clang++ found" >&2
  exit 1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZT8_BUILD_FUZZERS=ON \
  -DZT8_BUILD_TESTS=OFF -DZT8_BUILD_BENCHMARKS=OFF \
  -DZT8_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build"

echo "== regression inputs"
if find fuzz/regressions -type f ! -name 'README*' | grep -q .; then
  ctest --test-dir "$build/fuzz" --output-on-failure --timeout 120
else
  echo "none kept"
fi

echo "== seed corpus"
rm -rf "$build/seeds"
"$build/fuzz/zt8-fuzz-seeds" "$build/seeds"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  echo "== fuzzing $target for ${seconds}s"
  # The targets run side by side; `timeout` bounds each should libFuzzer
  # itself get stuck.
  timeout -k 10 $((seconds + 120)) "$build/fuzz/zt8-fuzz-$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=131072 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "$build/seeds/$target" \
    >"$build/fuzz-$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' \
      "$build/fuzz-$target.log")
    corpus=$(find "$build/corpus/$target" -type f | wc -l)
    seeds=$(find "$build/seeds/$target" -type f | wc -l)
    echo "ok $target: $runs; corpus $corpus inputs (from $seeds seeds)"
  else
    status=1
    echo "FAIL $target: see $build/fuzz-$target.log" >&2
    grep -E 'ERROR|SUMMARY|invariant|Test unit written' \
      "$build/fuzz-$target.log" >&2 || tail -n 30 "$build/fuzz-$target.log" >&2
  fi
done
exit "$status"
