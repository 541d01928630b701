#!/usr/bin/env bash
# Reliability suite: the whole test suite under AddressSanitizer and UBSan
# (the asan preset, which includes the end-to-end table of bad inputs), then
# the fuzz targets, bounded in time. Installs what it needs with apt-get.
#
#   tests/reliability/run-all.sh   (ZT8_FUZZ_SECONDS sets the time per fuzz
#                                   target, 60 by default)
set -euo pipefail
cd "$(dirname "$0")/../.."

# Clang with libFuzzer and the sanitizer runtimes; flock and setpriv for the
# end-to-end table; iconv for its Shift-JIS checks.
bash scripts/install-deps.sh --tests clang-14 libclang-rt-14-dev util-linux \
  libc-bin ninja-build

echo "== asan workflow"
cmake --workflow --preset asan

echo "== fuzzing"
bash fuzz/run-fuzzers.sh "${ZT8_FUZZ_SECONDS:-60}"
