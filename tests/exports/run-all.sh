#!/usr/bin/env bash
# The exports of whole runs: builds the tool and the sample-image maker in
# BUILD (default build-exports), writes every file for two sample images
# (Shift-JIS and UTF-8 text reports), checks each run's exports against each
# other and against its text reports (check_exports.py), and opens the HTML
# page in a real headless Chromium (html_browser_test.py; screenshots land in
# BUILD/screenshots/). Installs what it needs with apt-get, only when missing.
#
#   bash tests/exports/run-all.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-exports}
started=$SECONDS

bash scripts/install-deps.sh --tests --with-recommends chromium \
  chromium-driver python3-selenium fonts-ipafont-gothic cmake ninja-build

echo "== building zt8dump and zt8-sample-rom ($build)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZT8_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target zt8dump zt8-sample-rom

work=$build/exports-test
status=0
bash tests/exports/check_run.sh "$build/zt8dump" "$build/zt8-sample-rom" \
  "$work" || status=1

echo "== ZT8Data.html in headless Chromium"
/usr/bin/python3 tests/exports/html_browser_test.py "$work/sjis" \
  "$build/screenshots" || status=1

echo "== export tests took $((SECONDS - started)) s"
exit "$status"
