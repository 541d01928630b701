#!/usr/bin/env bash
# Makes doc/page.png, the README's picture: the HTML export (ZT8Data.html)
# of the sample image as headless Chromium shows it, cut down to 64 colours
# (pngquant) to keep it small. Installs Chromium, a Japanese font and
# pngquant with apt-get, only when missing.
#
#   bash scripts/page_screenshot.sh [BUILD]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/install-packages.sh --with-recommends chromium fonts-ipafont-gothic
bash scripts/install-packages.sh pngquant
[ -f "$build/CMakeCache.txt" ] || cmake --preset default >/dev/null
cmake --build "$build" --target zt8dump zt8-sample-rom >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/zt8-sample-rom" "$work/zt8.smc"
"$build/zt8dump" --format html -o "$work" "$work/zt8.smc" >/dev/null

# Chromium will not start as root without --no-sandbox; nobody else needs it.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
chromium --headless "${sandbox[@]}" --disable-gpu --disable-quic \
  --no-first-run --disable-background-networking --disable-component-update \
  --disable-sync --user-data-dir="$work/profile" --hide-scrollbars \
  --force-device-scale-factor=1 --window-size=900,520 \
  --screenshot="$work/page.png" "file://$work/ZT8Data.html" 2>/dev/null
pngquant --force --strip --speed 1 --output doc/page.png 64 "$work/page.png"
echo "doc/page.png: $(stat -c %s doc/page.png) bytes"
