#!/usr/bin/env bash
# The Windows program's tests, run on Linux: cross-builds zt8dump.exe and the
# unit tests with mingw-w64 (preset "windows", in build-windows/), runs the
# unit tests under Wine, then the end-to-end test (wine_e2e.sh) in an English
# and in a Japanese Wine. The screenshots of the Japanese run land in
# build-windows/screenshots/. Installs what it needs with apt-get, only when
# missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$SECONDS

# --- Packages. Wine and the X tools as Debian recommends them (so Wine has
# its fonts and libraries); the rest without extras.
bash scripts/install-packages.sh --with-recommends g++-mingw-w64-x86-64-posix \
  wine wine64 xvfb xdotool xclip fonts-ipafont-gothic
bash scripts/install-deps.sh cmake ninja-build googletest imagemagick locales tmux \
  icoutils python3

# The Japanese Wine needs the locale to exist on the machine.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  echo "== generating the ja_JP.UTF-8 locale"
  if grep -q '^# *ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
    sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  elif ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
  fi
  locale-gen >/dev/null
fi

# --- Builds: the Windows program and tests, and a Linux build of the
# program whose reports the Windows program's must equal.
echo "== building the Windows program (build-windows)"
cmake --preset windows >/dev/null
cmake --build --preset windows

echo "== building the Linux reference (build-windows-ref)"
cmake -S . -B build-windows-ref -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZT8_BUILD_TESTS=OFF -DZT8_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-windows-ref --target zt8dump zt8-sample-rom

status=0
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine64" ] || wine64=$(command -v wine)

# --- Unit tests under Wine's console, in a prefix of their own that is made
# once before ctest runs tests side by side in it.
echo "== unit tests under Wine"
unit_tmp=$(mktemp -d /tmp/zt8-wine-unit-XXXXXXXX)
# Wine names Unix files in the locale's encoding: UTF-8, whatever the
# machine's locale (a fresh system may have none set), as the end-to-end
# runs have it too.
export WINEPREFIX="$unit_tmp/prefix" WINEDEBUG=-all LANG=C.UTF-8
unset LC_ALL
cleanup_unit() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$unit_tmp"
}
trap cleanup_unit EXIT
(
  timeout 120 wineboot -i >"$unit_tmp/wineboot.log" 2>&1 || true
  timeout 60 wineserver -w || true
  # Files rather than pipes: a Wine server left running holds inherited
  # pipes open.
  ZT8_WINE_RELAUNCH_LOG="$unit_tmp/relaunched.log" \
    timeout 600 ctest --preset windows >"$unit_tmp/ctest.log" 2>&1
) || status=1
cat "$unit_tmp/ctest.log"
# Launches that Wine ended before the program began, made again by
# tests/windows/wine-launch.sh: shown, so that they are seen and counted.
if [ -s "$unit_tmp/relaunched.log" ]; then
  echo "== Wine launches made again: $(wc -l <"$unit_tmp/relaunched.log")"
  cat "$unit_tmp/relaunched.log"
fi

# A write that fails part-way needs a file-size limit, which Wine takes over
# from Unix. SIGXFSZ is ignored so that the write fails instead of ending the
# process; the Wine server is started first, outside the limit.
echo "== unit test under a file-size limit"
(
  wineserver -p5
  trap '' XFSZ
  ulimit -f 4096 # KiB: 4 MiB
  cd build-windows/tests
  ZT8_TEST_FILE_SIZE_LIMIT=4194304 timeout 120 "$wine64" ./zt8tests.exe \
    --gtest_filter=Win32FilesTest.WriteThatFailsPartWayIsTakenBack \
    >"$unit_tmp/limit.log" 2>&1
) || status=1
grep -E '^\[ +(OK|FAILED|SKIPPED|PASSED) +\]' "$unit_tmp/limit.log" ||
  cat "$unit_tmp/limit.log"
if grep -q SKIPPED "$unit_tmp/limit.log"; then
  echo "the file-size limit did not reach the test" >&2
  status=1
fi
cleanup_unit
trap - EXIT
unset WINEPREFIX

# --- End to end, in an English and in a Japanese Wine.
for mode in english japanese; do
  echo "== end-to-end test under Wine ($mode)"
  timeout 600 bash tests/windows/wine_e2e.sh "$mode" build-windows \
    build-windows-ref build-windows/screenshots || status=1
done

echo "== Windows tests took $((SECONDS - started)) s"
exit "$status"
