#!/usr/bin/env bash
# Reads the resources of zt8dump.exe back with icoutils' wrestool, a reader
# of our own making nowhere: the icon (every size the generator draws), the
# version information (product name, file description, and the version in
# both its fixed and its text form equal to VERSION) and the manifest
# (read with Python's XML parser: per-monitor DPI awareness, long paths,
# common controls 6).
#
# usage: check_resources.sh ZT8DUMP_EXE VERSION_FILE
set -euo pipefail
exe=${1:?exe}
version=$(head -n 1 "${2:?VERSION}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

wrestool -l "$exe" >"$tmp/list"
cat "$tmp/list"
for kind in group_icon version; do
  grep -q "type=$kind" "$tmp/list" || { echo "no $kind resource" >&2; exit 1; }
done
wrestool -x --type=group_icon "$exe" >"$tmp/icon.ico"
wrestool -x --raw --type=version "$exe" >"$tmp/version.bin"
wrestool -x --raw --type=24 --name=1 "$exe" >"$tmp/manifest.xml"

python3 - "$tmp" "$version" <<'PY'
import struct, sys, xml.etree.ElementTree as ET
tmp, version = sys.argv[1], sys.argv[2]
failures = []

# The icon: an .ico of the five sizes, each 32 bits per pixel.
ico = open(f"{tmp}/icon.ico", "rb").read()
reserved, kind, count = struct.unpack_from("<HHH", ico)
sizes = sorted((ico[6 + 16 * i] or 256) for i in range(count))
bits = {struct.unpack_from("<H", ico, 6 + 16 * i + 6)[0] for i in range(count)}
if (reserved, kind) != (0, 1) or sizes != [16, 24, 32, 48, 256] or bits != {32}:
    failures.append(f"icon: sizes {sizes}, bits {bits}")

# The version: VS_FIXEDFILEINFO's file and product versions, and the strings.
data = open(f"{tmp}/version.bin", "rb").read()
fixed = data.find(struct.pack("<I", 0xFEEF04BD))
ms, ls, pms, pls = struct.unpack_from("<IIII", data, fixed + 8)
parts = [int(p) for p in version.split(".")] + [0] * 4
want = (parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])
if fixed < 0 or (ms, ls) != want or (pms, pls) != want:
    failures.append(f"fixed version {ms:#x} {ls:#x} {pms:#x} {pls:#x}, want {want}")
text = data.decode("utf-16-le", errors="replace")
def value(key):
    start = text.find(key + "\0")
    if start < 0:
        return None
    start += len(key) + 1
    while text[start] == "\0":  # padded to a 32-bit boundary
        start += 1
    return text[start:text.index("\0", start)]
for key, want_value in (("ProductName", "zt8dump"), ("FileVersion", version),
                        ("ProductVersion", version),
                        ("OriginalFilename", "zt8dump.exe")):
    if value(key) != want_value:
        failures.append(f"{key}: {value(key)!r}, want {want_value!r}")
if not value("FileDescription"):
    failures.append("no FileDescription")

# The manifest.
root = ET.fromstring(open(f"{tmp}/manifest.xml", "rb").read())
def find(local):
    return [e for e in root.iter() if e.tag.split("}")[-1] == local]
awareness = [e.text for e in find("dpiAwareness")]
long_paths = [e.text for e in find("longPathAware")]
controls = [e.get("version") for e in find("assemblyIdentity")
            if e.get("name") == "Microsoft.Windows.Common-Controls"]
if awareness != ["PerMonitorV2"]:
    failures.append(f"dpiAwareness {awareness}")
if long_paths != ["true"]:
    failures.append(f"longPathAware {long_paths}")
if controls != ["6.0.0.0"]:
    failures.append(f"common controls {controls}")
identity = [e.get("version") for e in find("assemblyIdentity")
            if e.get("name") == "zt8dump"]
if identity != [".".join(str(p) for p in parts[:4])]:
    failures.append(f"assembly version {identity}")

for failure in failures:
    print("FAIL:", failure)
print(f"resources: version {version}, icon sizes {sizes}, {awareness}")
sys.exit(1 if failures else 0)
PY
