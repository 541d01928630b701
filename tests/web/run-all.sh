#!/usr/bin/env bash
# The browser front end's tests: builds the page (web/build.sh, preset "web"
# in build-web/) and a Linux build of the tool (build-web-linux/), then has a
# real headless Chromium open the page from a file:// URL, give it sample and
# damaged ROM images through its file input, and compare every download byte
# for byte with what the Linux program writes for the same image
# (browser_test.py). Screenshots land in build-web/screenshots/, the measured
# figures in build-web/web-figures.txt. Installs what it needs with apt-get,
# only when missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$SECONDS

bash scripts/install-deps.sh --tests --with-recommends emscripten chromium \
  chromium-driver python3-selenium cmake ninja-build googletest \
  fonts-ipafont-gothic

echo "== building the page and its zip (build-web)"
bash web/build.sh --zip build-web
version=$(tr -d ' \r\n' < VERSION)
# The page is tested as it ships: unpacked from the zip, into a folder whose
# name needs escaping in a file:// URL.
site="build-web/site/zt8 ウェブ"
rm -rf build-web/site
mkdir -p "$site"
/usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "build-web/zt8dump-$version-web.zip" "$site"

echo "== building the Linux reference (build-web-linux)"
cmake -S . -B build-web-linux -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZT8_BUILD_TESTS=ON -DZT8_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-web-linux --target zt8dump zt8-sample-rom zt8-e2e-rom

echo "== the page in headless Chromium"
status=0
/usr/bin/python3 tests/web/browser_test.py \
  --page "$site/zt8dump-$version-web/index.html" \
  --zt8dump build-web-linux/zt8dump \
  --sample-rom build-web-linux/zt8-sample-rom \
  --e2e-rom build-web-linux/tests/e2e/zt8-e2e-rom \
  --work build-web/test \
  --screenshots build-web/screenshots \
  --figures build-web/web-figures.txt || status=$?

echo "== web tests took $((SECONDS - started)) s"
exit "$status"
