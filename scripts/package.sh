#!/usr/bin/env bash
# Makes every release package into dist/:
#   zt8dump-<version>-linux-<processor>.tar.gz and zt8dump_<version>_<arch>.deb
#     from a Linux release build (build-pkg/, the default toolchain),
#   zt8dump-<version>-windows-x64.zip
#     from a mingw-w64 cross build (build-pkg-windows/, the toolchain file of
#     the "windows" preset),
#   zt8dump-<version>-web.zip
#     the browser page, ready for any static host (web/build.sh, build-web/),
# and dist/SHA256SUMS over them. Tests are not built; the packages'
# own tests are tests/package/run-all.sh. Installs what it needs with
# apt-get, only when missing (run it as root then).
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-dev: dpkg-shlibdeps for the .deb's dependencies; file: how CPack and
# the install rules tell a static program from a dynamic one.
bash scripts/install-deps.sh cmake ninja-build g++ make dpkg-dev file gzip \
  g++-mingw-w64-x86-64-posix

version=$(head -n 1 VERSION)
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DZT8_BUILD_TESTS=OFF
  -DZT8_BUILD_BENCHMARKS=OFF -DZT8_BUILD_FUZZERS=OFF)

echo "== Linux release build (build-pkg)"
cmake -S . -B build-pkg "${common[@]}" >/dev/null
cmake --build build-pkg
rm -rf build-pkg/packages
(cd build-pkg && cpack -B "$PWD/packages" >cpack.log) ||
  { cat build-pkg/cpack.log >&2; exit 1; }

echo "== Windows release build (build-pkg-windows)"
cmake -S . -B build-pkg-windows "${common[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build-pkg-windows --target zt8dump
rm -rf build-pkg-windows/packages
(cd build-pkg-windows && cpack -B "$PWD/packages" >cpack.log) ||
  { cat build-pkg-windows/cpack.log >&2; exit 1; }

arch=$(dpkg --print-architecture)
processor=$(uname -m)
packages=(
  "build-pkg/packages/zt8dump-$version-linux-$processor.tar.gz"
  "build-pkg/packages/zt8dump_${version}_$arch.deb"
  "build-pkg-windows/packages/zt8dump-$version-windows-x64.zip"
)
rm -rf dist
mkdir dist
for p in "${packages[@]}"; do
  [ -f "$p" ] || { echo "cpack did not make $p" >&2; exit 1; }
  cp "$p" dist/
done
echo "== browser page (build-web)"
bash web/build.sh --zip dist
(cd dist && sha256sum -- *.tar.gz *.deb *.zip >SHA256SUMS)

echo "== packages in dist/"
ls -l dist
