#!/usr/bin/env python3
"""Checks `zt8dump info` end to end, with Python's own hashlib, zlib, json
and cp932 as the oracles.

Usage: check_info.py ZT8DUMP ZT8_SAMPLE_ROM ZT8_E2E_ROM

Builds sample images of every layout (with a valid header, a stale checksum,
none), the damaged images of the end-to-end tests, and files of other sizes
(around the hashes' block edges, around the accepted sizes, a copier header
in front of an odd size, 7 MiB). Then:
- `info --json` on all of them at once gives one array, laid out as
  json.dumps(indent=2) lays it out, with the keys in the documented order;
- each object's size, layout, copier header, digests (of the file, and of
  the image behind a copier header), checksum (summed here the way
  emulators sum it: the part above the largest power of two mirrored),
  header (parsed here from the bytes), string count and notes agree with
  what Python computes from the file;
- its `dump` block agrees with a real dump run of the same file: ok when
  the dump exits 0, else the caption and text the dump prints;
- the text form holds the same values under the same keys, aligned;
- an unreadable file gives exit status 1 and a line naming it, a usage
  error 2, and nothing is ever written; a ROM named "info" is dumped when
  given as ./info or after --.
Exit status 0 when all agree, 1 with one line per difference otherwise.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

KEYS = ["file", "size", "accepted", "layout", "copierHeader", "fileHashes",
        "romHashes", "header", "computedChecksum", "dump", "strings", "notes"]
HASH_KEYS = ["crc32", "md5", "sha1", "sha256"]
HEADER_KEYS = ["offset", "mapping", "title", "mapMode", "romType", "romSize",
               "sramSize", "region", "maker", "version", "checksum",
               "complement", "computedChecksum", "checksumValid"]
LAYOUTS = {0x400000: "4m", 0x400200: "4m-header", 0x600000: "6m"}
PLACES = [(0x40FFC0, "ExHiROM", (0x25, 0x35)), (0xFFC0, "HiROM", (0x21, 0x31)),
          (0x7FC0, "LoROM", (0x20, 0x30))]
TABLE_OFFSET = 0x3ECFB7
STRING_COUNT = 959
CHECKSUM_WARNING = "改造または破損の可能性があります"
DONE_LINE = "終了: 終了しました"

failures = []


def fail(message):
    failures.append(message)


def mirror_sum(data, mask=0x80000000):
    """The emulators' checksum: the largest power of two at the start, plus
    the rest, itself summed this way and doubled until it is as long."""
    length = len(data)
    if length == 0:
        return 0, 0
    while not length & mask:
        mask >>= 1
    part1 = sum(data[:mask])
    if length == mask:
        return part1, length
    part2, rest = mirror_sum(data[mask:], mask >> 1)
    while rest < mask:
        rest += rest
        part2 += part2
    return part1 + part2, mask + mask


def title_text(raw):
    text = ""
    for byte in raw:
        if 0x20 <= byte <= 0x7E or 0xA1 <= byte <= 0xDF:
            text += bytes([byte]).decode("cp932")
        else:
            text += "[%02X]" % byte
    return text.rstrip(" ")


def expected_header(image, computed):
    plausible = []
    for offset, mapping, modes in PLACES:
        if mapping == "ExHiROM" and len(image) <= 0x400000:
            continue
        if offset + 32 > len(image):
            continue
        h = image[offset:offset + 32]
        complement = h[0x1C] | h[0x1D] << 8
        checksum = h[0x1E] | h[0x1F] << 8
        if checksum ^ complement != 0xFFFF or h[0x15] not in modes:
            continue
        plausible.append({
            "offset": offset, "mapping": mapping, "title": title_text(h[:21]),
            "mapMode": h[0x15], "romType": h[0x16], "romSize": h[0x17],
            "sramSize": h[0x18], "region": h[0x19], "maker": h[0x1A],
            "version": h[0x1B], "checksum": checksum,
            "complement": complement, "computedChecksum": computed,
            "checksumValid": checksum == computed})
    for header in plausible:
        if header["checksumValid"]:
            return header
    return plausible[0] if plausible else None


def digests(data):
    return {"crc32": "%08x" % zlib.crc32(data),
            "md5": hashlib.md5(data).hexdigest(),
            "sha1": hashlib.sha1(data).hexdigest(),
            "sha256": hashlib.sha256(data).hexdigest()}


def string_extent(image):
    count = 0
    at = TABLE_OFFSET
    while count < STRING_COUNT:
        found = image.find(b"\xAC", at)
        if found < 0:
            return {"count": count, "end": None}
        count += 1
        at = found + 1
    return {"count": count, "end": at}


def dump_of(zt8dump, path, work):
    """What a real dump of the file shows: ok, or its caption and text."""
    folder = tempfile.mkdtemp(dir=work)
    run = subprocess.run([zt8dump, "-o", folder, os.path.abspath(path)],
                         capture_output=True, text=True, cwd=folder)
    if run.returncode == 0:
        if run.stdout.strip() != DONE_LINE:
            fail("%s: the dump ended with 0 but said %r" % (path, run.stdout))
        return {"ok": True}
    lines = run.stderr.strip().split("\n")
    if len(lines) != 1 or ": " not in lines[0]:
        return {"ok": False, "shown": run.stderr}
    caption, text = lines[0].split(": ", 1)
    return {"ok": False, "caption": caption, "text": text}


def check_object(zt8dump, path, got, work):
    with open(path, "rb") as f:
        data = f.read()
    where = path
    if list(got) != KEYS:
        fail("%s: keys %s" % (where, list(got)))
        return
    skip = 512 if len(data) % 1024 == 512 else 0
    image = data[skip:]
    computed = mirror_sum(image)[0] & 0xFFFF
    expected = {
        "file": path, "size": len(data), "accepted": len(data) in LAYOUTS,
        "layout": LAYOUTS.get(len(data)), "copierHeader": skip != 0,
        "fileHashes": digests(data), "romHashes": digests(image),
        "header": expected_header(image, computed),
        "computedChecksum": computed, "strings": string_extent(image),
    }
    for key, value in expected.items():
        if got[key] != value:
            fail("%s: %s is %r, not %r" % (where, key, got[key], value))
    for key in ("fileHashes", "romHashes"):
        if list(got[key]) != HASH_KEYS:
            fail("%s: %s keys %s" % (where, key, list(got[key])))
    if got["header"] is not None and list(got["header"]) != HEADER_KEYS:
        fail("%s: header keys %s" % (where, list(got["header"])))
    if list(got["strings"]) != ["count", "end"]:
        fail("%s: strings keys %s" % (where, list(got["strings"])))

    dump = dump_of(zt8dump, path, work)
    if got["dump"] != dump:
        fail("%s: dump block %r, but the dump showed %r" %
             (where, got["dump"], dump))
    if list(got["dump"]) not in (["ok"], ["ok", "caption", "text"]):
        fail("%s: dump keys %s" % (where, list(got["dump"])))

    # The notes: one per finding, the checksum's as a warning.
    notes = got["notes"]
    header = expected["header"]
    want = (not expected["accepted"]) + (header is None) + skip // 512 + (
        header is not None and not header["checksumValid"])
    if len(notes) != want or len(set(notes)) != len(notes):
        fail("%s: notes %r" % (where, notes))
    warned = any(CHECKSUM_WARNING in note for note in notes)
    if warned != (header is not None and not header["checksumValid"]):
        fail("%s: checksum warning %r" % (where, notes))
    return data


def flatten(value, prefix=""):
    """The text form's lines of a JSON object: (key path, shown value)."""
    lines = []
    for key, item in value.items():
        name = prefix + key
        if isinstance(item, dict):
            lines += flatten(item, name + ".")
        elif isinstance(item, list):
            if not item:
                lines.append((name, "[]"))
            for i, entry in enumerate(item):
                lines.append((name if i == 0 else "", entry))
        else:
            lines.append((name, item))
    return lines


HEX_WIDTHS = {"offset": 6, "end": 6, "checksum": 4, "complement": 4,
              "computedChecksum": 4, "mapMode": 2, "romType": 2,
              "romSize": 2, "sramSize": 2, "region": 2, "maker": 2,
              "version": 2}


def shown(key, value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        width = HEX_WIDTHS.get(key.rsplit(".", 1)[-1])
        return "0x%0*X" % (width, value) if width else str(value)
    return value


def check_text(zt8dump, path, got):
    run = subprocess.run([zt8dump, "info", path], capture_output=True)
    if run.returncode != 0 or run.stderr:
        fail("%s: text form exit %d, %r" % (path, run.returncode, run.stderr))
    lines = run.stdout.decode("utf-8").split("\n")
    if lines[-1] != "":
        fail("%s: the text form does not end with a line feed" % path)
    lines = lines[:-1]
    pairs = flatten(got)
    width = max(len(key) for key, _ in pairs) + 2
    expected = [(key + ":" if key else "").ljust(width) +
                shown(key, value) for key, value in pairs]
    if lines != expected:
        for want, line in zip(expected, lines):
            if want != line:
                fail("%s: text line %r, not %r" % (path, line, want))
                break
        else:
            fail("%s: %d text lines, not %d" % (path, len(lines),
                                                len(expected)))


def make_files(sample_rom, e2e_rom, work):
    files = []

    def sample(name, *args):
        path = os.path.join(work, name)
        subprocess.run([sample_rom, path, *args], check=True)
        files.append(path)
        return path

    def damaged(kind, layout):
        path = os.path.join(work, "%s-%s.smc" % (kind, layout))
        subprocess.run([e2e_rom, path, kind, layout], check=True)
        files.append(path)

    def raw(name, data):
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        files.append(path)

    base = sample("sample-4m.smc")
    sample("sample-4m-header.smc", "--layout", "4m-header", "--seed", "2")
    sample("sample-6m.smc", "--layout", "6m", "--seed", "3")
    sample("stale-4m.smc", "--stale-checksum")
    sample("stale-6m.smc", "--layout", "6m", "--stale-checksum")
    sample("no-header-4m-header.smc", "--layout", "4m-header", "--no-header")
    sample("worst-case.smc", "--worst-case")
    for kind in ("noise", "no-terminator"):
        for layout in ("4m", "4m-header", "6m"):
            damaged(kind, layout)
    for kind in ("bad-name-first-monster", "bad-name-last-item",
                 "overlong-names", "long-table"):
        damaged(kind, "4m")
    with open(base, "rb") as f:
        image = f.read()
    raw("short-by-one.smc", image[:-1])
    raw("long-by-one.smc", image + b"\0")
    raw("header-and-3m.smc", bytes(range(256)) * 2 + image[:0x300000])
    raw("seven.smc", image + image[:0x300000])
    for size in (0, 1, 55, 56, 63, 64, 65, 511, 512, 513, 1536):
        raw("bytes-%d.bin" % size, bytes((i * 7) & 0xFF for i in range(size)))
    return files


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    zt8dump, sample_rom, e2e_rom = map(os.path.abspath, sys.argv[1:])
    with tempfile.TemporaryDirectory(prefix="zt8-info.") as work:
        check(zt8dump, sample_rom, e2e_rom, work)
    for line in failures:
        print("FAIL:", line)
    print("%d differences" % len(failures))
    return 1 if failures else 0


def check(zt8dump, sample_rom, e2e_rom, work):
    roms = os.path.join(work, "roms")
    os.makedirs(roms, exist_ok=True)
    files = make_files(sample_rom, e2e_rom, roms)
    before = {path: os.stat(path).st_mtime_ns for path in files}

    # All at once, from an empty folder that must stay empty.
    empty = os.path.join(work, "empty")
    os.makedirs(empty, exist_ok=True)
    run = subprocess.run([zt8dump, "info", "--json", *files],
                         capture_output=True, cwd=empty)
    if run.returncode != 0 or run.stderr:
        fail("info --json: exit %d, %r" % (run.returncode, run.stderr))
    text = run.stdout.decode("utf-8")
    objects = json.loads(text)
    if text != json.dumps(objects, indent=2, ensure_ascii=False) + "\n":
        fail("the JSON is not laid out as json.dumps(indent=2)")
    if len(objects) != len(files):
        fail("%d objects for %d files" % (len(objects), len(files)))
    for path, got in zip(files, objects):
        check_object(zt8dump, path, got, work)
        if list(got) == KEYS:
            check_text(zt8dump, path, got)

    # One file: one object, not an array.
    one = subprocess.run([zt8dump, "info", "--json", files[0]],
                         capture_output=True)
    if json.loads(one.stdout) != objects[0]:
        fail("one file's JSON is not its object alone")

    # A name that is not UTF-8 (Shift-JIS, a stray byte): the JSON is still
    # UTF-8, each ill-formed sequence of the name one U+FFFD, as Python's
    # own decoder replaces it.
    for raw in (b"\x83\x8d\x83\x80.smc", b"\xff\xe3\x83.smc"):
        odd = os.path.join(os.fsencode(work), raw)
        shutil.copyfile(files[0], odd)
        run = subprocess.run([zt8dump, "info", "--json", odd],
                             capture_output=True)
        got = json.loads(run.stdout.decode("utf-8", errors="strict"))
        if got["file"] != odd.decode("utf-8", errors="replace"):
            fail("a name not in UTF-8 is written as %r" % got["file"])
        os.remove(odd)

    # A file that cannot be read among others; usage errors.
    missing = os.path.join(work, "missing.smc")
    run = subprocess.run([zt8dump, "info", "--json", files[0], missing],
                         capture_output=True)
    errors = run.stderr.decode("utf-8")
    if run.returncode != 1 or missing not in errors or \
            len(json.loads(run.stdout)) != 1:
        fail("a missing file: exit %d, %r" % (run.returncode, errors))
    for args in (["info"], ["info", "--json"], ["info", "--frob", files[0]]):
        run = subprocess.run([zt8dump, *args], capture_output=True)
        if run.returncode != 2 or b"usage: zt8dump info" not in run.stderr:
            fail("%s: exit %d, %r" % (args, run.returncode, run.stderr))
    run = subprocess.run([zt8dump, "info", "--help"], capture_output=True)
    if run.returncode != 0 or b"--json" not in run.stdout:
        fail("info --help: exit %d" % run.returncode)

    if os.listdir(empty):
        fail("info wrote into its folder: %s" % os.listdir(empty))
    for path, mtime in before.items():
        if os.stat(path).st_mtime_ns != mtime:
            fail("%s was changed" % path)

    # A ROM named like the command is the dump's.
    named = os.path.join(work, "named")
    os.makedirs(named, exist_ok=True)
    with open(files[0], "rb") as f, \
            open(os.path.join(named, "info"), "wb") as out:
        out.write(f.read())
    for args in (["./info"], ["--", "info"]):
        for report in ("MonsterData.txt", "ItemData.txt"):
            if os.path.exists(os.path.join(named, report)):
                os.remove(os.path.join(named, report))
        run = subprocess.run([zt8dump, *args], capture_output=True,
                             cwd=named)
        if run.returncode != 0 or not os.path.exists(
                os.path.join(named, "ItemData.txt")):
            fail("zt8dump %s: exit %d, %r" % (" ".join(args), run.returncode,
                                               run.stderr))
    print("%d files checked" % len(files))


if __name__ == "__main__":
    sys.exit(main())
