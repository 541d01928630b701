#!/usr/bin/env python3
"""zt8dump patch end to end: for each sample layout, the untouched exports
change nothing, and the CSV and the JSON of a table given together are
refused (each record given twice); an edit gives an image, a .bps and an
.ips that agree (the patches applied here from the formats' descriptions,
CRC32s by zlib), and the same image from the edit saved by Python's csv
with CR line ends and a quoted field holding line breaks, whose rows are
named by the line they start on as Python's csv counts them; BASE and the
edits are never changed (sha256 before and after), not even through a link
to BASE given as OUT; an existing OUT is refused without --force.

usage: check_patch.py ZT8DUMP ZT8_SAMPLE_ROM"""
import csv
import hashlib
import os
import subprocess
import sys
import tempfile
import zlib


def run(*args, cwd):
    return subprocess.run(list(args), cwd=cwd, capture_output=True)


def apply_bps(patch, source):
    assert patch[:4] == b"BPS1"
    at = 4

    def number():
        nonlocal at
        data, shift = 0, 1
        while True:
            x = patch[at]
            at += 1
            data += (x & 0x7F) * shift
            if x & 0x80:
                return data
            shift <<= 7
            data += shift

    assert number() == len(source)
    size = number()
    metadata = number()
    at += metadata
    target = bytearray()
    src_rel = tgt_rel = 0
    end = len(patch) - 12
    while at < end:
        data = number()
        length, action = (data >> 2) + 1, data & 3
        if action == 0:
            target += source[len(target):len(target) + length]
        elif action == 1:
            target += patch[at:at + length]
            at += length
        else:
            d = number()
            offset = -(d >> 1) if d & 1 else d >> 1
            if action == 2:
                src_rel += offset
                target += source[src_rel:src_rel + length]
                src_rel += length
            else:
                tgt_rel += offset
                for _ in range(length):
                    target.append(target[tgt_rel])
                    tgt_rel += 1
    assert len(target) == size
    crc = lambda b: zlib.crc32(b).to_bytes(4, "little")
    assert patch[end:end + 4] == crc(source), "source CRC32"
    assert patch[end + 4:end + 8] == crc(bytes(target)), "target CRC32"
    assert patch[end + 8:] == crc(patch[:end + 8]), "patch CRC32"
    return bytes(target)


def apply_ips(patch, image):
    assert patch[:5] == b"PATCH"
    image = bytearray(image)
    at = 5
    while patch[at:at + 3] != b"EOF":
        offset = int.from_bytes(patch[at:at + 3], "big")
        length = int.from_bytes(patch[at + 3:at + 5], "big")
        at += 5
        if length == 0:
            count = int.from_bytes(patch[at:at + 2], "big")
            image[offset:offset + count] = patch[at + 2:at + 3] * count
            at += 3
        else:
            image[offset:offset + length] = patch[at:at + length]
            at += length
    assert at + 3 == len(patch)
    return bytes(image)


def check(zt8dump, sample_rom, layout, work):
    def sha(path):
        with open(os.path.join(work, path), "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()

    def read(path):
        with open(os.path.join(work, path), "rb") as f:
            return f.read()

    subprocess.run([sample_rom, "base.smc", "--layout", layout], cwd=work,
                   check=True, stdout=subprocess.DEVNULL)
    before = sha("base.smc")
    assert run(zt8dump, "--format", "csv,json", "base.smc", cwd=work).returncode == 0
    exports = ["MonsterData.csv", "ItemData.csv", "MonsterData.json", "ItemData.json"]
    for edits in (exports[:2], exports[2:]):
        same = run(zt8dump, "patch", "-o", "out.bps", "base.smc", *edits, cwd=work)
        assert (same.returncode, same.stdout.decode()) == (0, "変更はありません\n"), same
    both = run(zt8dump, "patch", "-o", "out.bps", "base.smc", *exports, cwd=work)
    assert both.returncode == 1, both
    assert both.stderr.decode().startswith(
        "MonsterData.json monsters[0] index: 0 が重複しています (MonsterData.csv 2行目)\n"), both
    assert not os.path.exists(os.path.join(work, "out.bps"))

    with open(os.path.join(work, "ItemData.csv"), encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    rows[5][rows[0].index("price")] = "12345"
    with open(os.path.join(work, "edit.csv"), "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)
    rows[0].append("note")
    for row in rows[1:]:
        row.append("a\r\nb\nc\rd, \"e\"")
    with open(os.path.join(work, "edit-cr.csv"), "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\r").writerows(rows)
    # A bad value is named by the line its record starts on, as Python's csv
    # counts the lines it has read (the quoted line breaks among them).
    price = rows[0].index("price")
    kept, rows[7][price] = rows[7][price], "x"
    with open(os.path.join(work, "bad.csv"), "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\r\n").writerows(rows)
    rows[7][price] = kept
    with open(os.path.join(work, "bad.csv"), encoding="utf-8", newline="") as f:
        reader = csv.reader(f)
        starts, read_so_far = [], 0
        for _ in reader:
            starts.append(read_so_far + 1)
            read_so_far = reader.line_num
    bad = run(zt8dump, "patch", "-o", "out.bps", "base.smc", "bad.csv", cwd=work)
    assert (bad.returncode, bad.stderr.decode()) == (
        1, f"bad.csv {starts[7]}行目 price: x は数値ではありません\n"), (starts[7], bad)
    assert starts[7] > 8
    edits_before = [sha(path) for path in exports + ["edit.csv", "edit-cr.csv"]]
    done = run(zt8dump, "patch", "-o", "out-cr.sfc", "base.smc", "edit-cr.csv", cwd=work)
    assert done.returncode == 0, done
    for out in ("out.sfc", "out.BPS", "out.ips"):
        done = run(zt8dump, "patch", "-o", out, "base.smc", "edit.csv", cwd=work)
        assert done.returncode == 0, done
    header = 512 if layout == "4m-header" else 0
    base, image = read("base.smc"), read("out.sfc")
    assert image[:header] == base[:header], "the copier header is kept"
    assert apply_bps(read("out.BPS"), base[header:]) == image[header:]
    assert apply_ips(read("out.ips"), base[header:]) == image[header:]
    assert image != base
    assert read("out-cr.sfc") == image, "CR line ends read as LF"

    os.symlink("base.smc", os.path.join(work, "link.smc"))
    for out, force in (("link.smc", ["--force"]), ("out.sfc", [])):
        refused = run(zt8dump, "patch", *force, "-o", out, "base.smc", "edit.csv", cwd=work)
        assert refused.returncode == 1, refused
    assert read("out.sfc") == image
    assert sha("base.smc") == before, "BASE changed"
    assert [sha(path) for path in exports + ["edit.csv", "edit-cr.csv"]] == edits_before, \
        "an edits file changed"


def main(argv):
    zt8dump, sample_rom = (os.path.abspath(a) for a in argv[1:3])
    for layout in ("4m", "4m-header", "6m"):
        with tempfile.TemporaryDirectory(prefix="zt8-patch-") as work:
            check(zt8dump, sample_rom, layout, work)
            print(f"patch end to end: {layout} ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
