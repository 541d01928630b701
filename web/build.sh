#!/usr/bin/env bash
# Builds the browser page: the core to WebAssembly (CMake preset "web"), then
# web/index.html with the core inlined, as build-web/page/index.html.
#   web/build.sh              the page only
#   web/build.sh --zip [DIR]  also DIR/zt8dump-<version>-web.zip (DIR: dist
#                             by default), the page ready for any static
#                             host or to be opened from a disk
# Installs Emscripten with apt-get when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

zip=0
zipdir=dist
case "${1:-}" in
  --zip)
    zip=1
    zipdir=${2:-dist}
    ;;
  "") ;;
  *) echo "usage: web/build.sh [--zip [DIR]]" >&2; exit 2 ;;
esac

if ! command -v em++ >/dev/null 2>&1; then
  bash scripts/install-deps.sh --with-recommends emscripten
fi

version=dev
if [ -f VERSION ]; then
  version=$(tr -d ' \r\n' < VERSION)
fi

# Emscripten's optimiser needs Debian's node modules on the module path.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web >/dev/null
cmake --build --preset web

mkdir -p build-web/page
/usr/bin/env python3 - "$version" <<'PY'
import sys
version = sys.argv[1]
page = open("web/index.html", encoding="utf-8").read()
core = open("build-web/zt8dump-core.js", encoding="utf-8").read()
tag = '<script src="zt8dump-core.js"></script>'
if page.count(tag) != 1 or "@VERSION@" not in page:
    sys.exit("web/index.html: the core's script element or @VERSION@ is missing")
if "</script" in core.lower():
    sys.exit("zt8dump-core.js contains </script and cannot be inlined")
page = page.replace(tag, "<script>\n" + core + "\n</script>")
page = page.replace("@VERSION@", version)
open("build-web/page/index.html", "w", encoding="utf-8").write(page)
PY
echo "page: build-web/page/index.html ($(wc -c < build-web/page/index.html) bytes)"

if [ "$zip" = 1 ]; then
  mkdir -p "$zipdir"
  out="$zipdir/zt8dump-$version-web.zip"
  /usr/bin/env python3 - "$version" "$out" <<'PY'
import sys, zipfile
version, out = sys.argv[1], sys.argv[2]
folder = f"zt8dump-{version}-web/"
readme = (
    f"zt8dump {version} for the browser\n\n"
    "Open index.html in a web browser (double-click it), or put it on any\n"
    "static web host. Drop a ZT8 (SFC) ROM image on the page to see its\n"
    "monsters and items and to download the report files. The ROM is read\n"
    "in the browser and sent nowhere; the page loads nothing from the\n"
    "network.\n")
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    # Fixed timestamps: the same sources give the same archive.
    for name, data in ((folder + "index.html",
                        open("build-web/page/index.html", "rb").read()),
                       (folder + "README.txt", readme.encode())):
        info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        z.writestr(info, data)
PY
  echo "zip: $out"
fi
