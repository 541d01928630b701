#!/usr/bin/env python3
"""zt8dump diff end to end: a sample against itself, and against copies with
chosen edits (plain and with a copier header on either side), in every form;
then a table of edits of the string table and of bytes that are never
listed. The expected changes come from the dump's own JSON exports of both
images, compared here field by field (a string's expected text is the
exported name of a string whose codes it was given); JSON and CSV are read
with Python's json and csv, the hashes computed with hashlib.

usage: check_diff.py ZT8DUMP SAMPLE_ROM E2E_ROM
"""
import csv
import html.parser
import hashlib
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import zlib

ZT8DUMP, SAMPLE_ROM, E2E_ROM = map(os.path.abspath, sys.argv[1:4])
DERIVED = {"index", "dropItemName", "categoryLabel", "statLabel",
           "equipClasses", "useClasses", "gender", "sellingPrice"}
EDITED_CODE = 0x100000
STRING_TABLE, TERMINATOR, STRING_COUNT = 0x3ECFB7, 0xAC, 959
CHECKSUM_BYTES = 0xFFDC  # the sample's HiROM header's complement and sum
MONSTER_TABLE = 0x20000
ONLY_UNLISTED = ("違いは内部ヘッダーのチェックサムと、どの項目も読まないビット"
                 "だけです")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args, cwd):
    return subprocess.run([ZT8DUMP, *args], cwd=cwd, capture_output=True)


def stored_fields(record):
    """The export's stored values in table order, resistances and actions
    taken out of their lists."""
    out = []
    for key, value in record.items():
        if key in DERIVED:
            continue
        if key == "resistances":
            out += [(r["label"], r["grade"]) for r in value]
        elif key == "actions":
            for i, a in enumerate(value, 1):
                out += [(f"action{i}", a["action"]),
                        (f"animation{i}", a["animation"])]
        else:
            out.append((key, value))
    return out


def exported(rom, work):
    folder = tempfile.mkdtemp(dir=work)
    done = run("--format", "json", "-o", folder, rom, cwd=work)
    assert done.returncode == 0, done.stderr
    with open(os.path.join(folder, "MonsterData.json"), encoding="utf-8") as f:
        monsters = json.load(f)["monsters"]
    with open(os.path.join(folder, "ItemData.json"), encoding="utf-8") as f:
        items = json.load(f)["items"]
    return monsters, items


def expected_changes(old, new):
    records = []
    for a, b in zip(old, new):
        changes = [{"field": k, "old": v, "new": w}
                   for (k, v), (_, w) in zip(stored_fields(a),
                                             stored_fields(b)) if v != w]
        if changes:
            records.append({"index": b["index"], "name": b["name"],
                            "changes": changes})
    return records


def rom_sha1(path):
    data = open(path, "rb").read()  # relative to the work folder
    if len(data) % 1024 == 512:
        data = data[512:]
    return hashlib.sha1(data).hexdigest()


def heading_of(field):
    # The summary names fields by their headings; the few checked here.
    return {"attack": "攻撃力", "name": "名前", "price": "買値"}[field]


def flag_csv(value):
    return str(int(value)) if isinstance(value, bool) else str(value)


def compare(old, new, work):
    label = f"{old} vs {new}"
    (om, oi), (nm, ni) = exported(old, work), exported(new, work)
    monsters, items = expected_changes(om, nm), expected_changes(oi, ni)
    same = old == new or rom_sha1(old) == rom_sha1(new)
    other = ({"ranges": 0, "bytes": 0, "first": []} if same else
             {"ranges": 1, "bytes": 3,
              "first": [{"offset": EDITED_CODE, "length": 3}]})
    status = 0 if same else 1

    text = run("diff", old, new, cwd=work)
    check(text.returncode == status, f"{label}: exit {text.returncode}")
    lines = text.stdout.decode("utf-8").splitlines()
    change_lines = []
    for table, records in (("モンスター", monsters), ("アイテム", items)):
        for r in records:
            for c in r["changes"]:
                change_lines.append(
                    f"{table} 0x{r['index']:03X} {r['name']}: "
                    f"{heading_of(c['field'])} {c['old']} → {c['new']}")
    check(lines[:-3] == change_lines, f"{label}: change lines {lines}")
    fields = sum(len(r["changes"]) for r in monsters + items)
    check(lines[-3] == f"totals: monsters {len(monsters)}, items "
          f"{len(items)}, fields {fields}, strings 0, other bytes "
          f"{other['bytes']} in {other['ranges']} run(s), size same",
          f"{label}: {lines[-3]}")
    check(lines[-2:] == [f"old romHashes.sha1 {rom_sha1(old)} {old}",
                         f"new romHashes.sha1 {rom_sha1(new)} {new}"],
          f"{label}: hash lines {lines[-2:]}")

    out = tempfile.mkdtemp(dir=work)
    files = run("diff", "--format", "all", "-o", out, old, new, cwd=work)
    check(files.returncode == status, f"{label}: --format all exit")
    check(files.stdout == b"", f"{label}: nothing on stdout with --format")
    check(sorted(os.listdir(out)) == ["ZT8Diff.csv", "ZT8Diff.html",
                                      "ZT8Diff.json"], f"{label}: files")
    with open(os.path.join(out, "ZT8Diff.json"), encoding="utf-8") as f:
        doc = json.load(f)
    check(list(doc) == ["old", "new", "monsters", "items", "strings",
                        "otherBytes", "sizeChanged"],
          f"{label}: JSON keys {list(doc)}")
    check(doc["strings"] == [], f"{label}: strings {doc['strings']}")
    for role, path in (("old", old), ("new", new)):
        side = doc[role]
        data = open(os.path.join(work, path), "rb").read()
        image = data[512:] if len(data) % 1024 == 512 else data
        check(list(side) == ["file", "size", "layout", "romHashes"] and
              side["file"] == path and side["size"] == len(data) and
              side["layout"] == ("4m-header" if len(data) % 1024 else "4m")
              and side["romHashes"] == {
                  "crc32": f"{zlib.crc32(image):08x}",
                  "md5": hashlib.md5(image).hexdigest(),
                  "sha1": hashlib.sha1(image).hexdigest(),
                  "sha256": hashlib.sha256(image).hexdigest()},
              f"{label}: JSON {role} {side}")
    check(doc["monsters"] == monsters, f"{label}: monsters {doc['monsters']}")
    check(doc["items"] == items, f"{label}: items {doc['items']}")
    check(doc["otherBytes"] == other, f"{label}: {doc['otherBytes']}")
    check(doc["sizeChanged"] is False, f"{label}: sizeChanged")
    if not same:
        check([r["index"] for r in monsters][:1] == [0] and
              any(c["field"] == "attack" for c in monsters[0]["changes"]) and
              any(c["field"] == "name" for r in monsters
                  for c in r["changes"]) and
              [(r["index"], [c["field"] for c in r["changes"]])
               for r in items] == [(228, ["price"])],
              f"{label}: the chosen edits are what was found")

    raw = open(os.path.join(out, "ZT8Diff.csv"), "rb").read()
    check(raw.startswith(b"\xef\xbb\xbf"), f"{label}: CSV BOM")
    check(b"\n" not in raw.replace(b"\r\n", b""), f"{label}: CSV CRLF")
    rows = list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline="")))
    want = [["table", "index", "name", "field", "old", "new"]]
    for table, records in (("monsters", monsters), ("items", items)):
        for r in records:
            for c in r["changes"]:
                want.append([table, str(r["index"]), r["name"], c["field"],
                             flag_csv(c["old"]), flag_csv(c["new"])])
    check(rows == want, f"{label}: CSV rows {rows}")

    page = open(os.path.join(out, "ZT8Diff.html"), encoding="utf-8").read()
    check(page.startswith("<!DOCTYPE html>") and "http" not in
          page.replace("http-equiv", ""), f"{label}: page self-contained")
    check(page.count('class="n chg"') + page.count('class="name chg"') ==
          fields, f"{label}: highlighted cells")
    check(rom_sha1(old) in page and rom_sha1(new) in page,
          f"{label}: page hashes")
    # Each table's headings stand over their cells: the name's heading and
    # the name's cells are in one column, and every row has a cell a heading.
    for table in TablesOf(page):
        heads, rows = table
        check(all(len(row) == len(heads) for row in rows),
              f"{label}: a row's cells and the headings differ in number")
        named = [i for i, (_, cls) in enumerate(heads) if cls == "name"]
        check(len(named) == 1 and heads[named[0]][0] == "名前" and
              all(row[named[0]] == "name" or row[named[0]].startswith("name ")
                  for row in rows),
              f"{label}: the name's heading is not over the names")


class _Tables(html.parser.HTMLParser):
    """The tables of a page: per table, the headings as (text, class) and
    the class of each cell of each row; beside them, the headings' keys
    (data-key), each row's class and each cell's text."""

    def __init__(self):
        super().__init__()
        self.tables, self.details = [], []
        self._cell, self._row, self._td = None, None, None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table":
            self.tables.append(([], []))
            self.details.append(([], []))
        elif tag == "tr" and self.tables:
            self._row = []
            self._details = (attrs.get("class", ""), [])
        elif tag == "th" and self.tables:
            self._cell = [tag, attrs.get("class", ""), ""]
            self.details[-1][0].append(attrs.get("data-key"))
        elif tag == "td" and self._row is not None:
            self._row.append(attrs.get("class", ""))
            self._td = ""

    def handle_data(self, data):
        if self._cell is not None:
            self._cell[2] += data
        if self._td is not None:
            self._td += data

    def handle_endtag(self, tag):
        if tag == "th" and self._cell is not None:
            self.tables[-1][0].append((self._cell[2], self._cell[1]))
            self._cell = None
        elif tag == "td" and self._td is not None:
            self._details[1].append(self._td)
            self._td = None
        elif tag == "tr" and self._row is not None:
            if self._row:
                self.tables[-1][1].append(self._row)
                self.details[-1][1].append(self._details)
            self._row = None


def TablesOf(page):
    """The record tables of the page (those with a name column)."""
    parser = _Tables()
    parser.feed(page)
    return [t for t in parser.tables if any(c == "name" for _, c in t[0])]


def CellsOf(page):
    """Per record table: its headings' keys, and per row its class and its
    cells' texts."""
    parser = _Tables()
    parser.feed(page)
    return [d for t, d in zip(parser.tables, parser.details)
            if any(c == "name" for _, c in t[0])]


# The exports' derived values, each with the stored fields it is made from.
MADE_FROM = {"dropItemName": {"dropItemId"}, "categoryLabel": {"category"},
             "statLabel": {"statType"}, "equipClasses": {"equipMask"},
             "useClasses": {"useMask"}, "gender": {"genderLimit"},
             "sellingPrice": {"price"}}


def exported_csv(rom, work):
    """The CSV exports' rows of ROM (Python's csv reader): the derived
    values as text, as the page shows them."""
    folder = tempfile.mkdtemp(dir=work)
    done = run("--format", "csv", "-o", folder, rom, cwd=work)
    assert done.returncode == 0, done.stderr
    tables = []
    for name in ("MonsterData.csv", "ItemData.csv"):
        with open(os.path.join(folder, name), encoding="utf-8-sig",
                  newline="") as f:
            tables.append(list(csv.DictReader(f)))
    return tables


def check_derived(old, new, work):
    """The page of OLD against NEW: each derived value of the exports has a
    column; in a changed record it shows old → new (the exports' values of
    both images) where a field it is made from changed, the new value
    elsewhere. Every derived value must be shown changed at least once."""
    label = f"derived {old} vs {new}"
    (om, oi), (nm, ni) = exported(old, work), exported(new, work)
    (om_text, oi_text), (nm_text, ni_text) = (exported_csv(old, work),
                                              exported_csv(new, work))
    out = tempfile.mkdtemp(dir=work)
    done = run("diff", "--format", "html", "-o", out, old, new, cwd=work)
    check(done.returncode == 1, f"{label}: exit {done.returncode}")
    page = open(os.path.join(out, "ZT8Diff.html"), encoding="utf-8").read()
    seen = set()
    for (keys, rows), (a, b, a_text, b_text) in zip(
            CellsOf(page), ((om, nm, om_text, nm_text),
                            (oi, ni, oi_text, ni_text))):
        derived = [k for k in keys if k in MADE_FROM]
        for (cls, cells), before, after, was, now in zip(rows, a, b, a_text,
                                                         b_text):
            changed = {k for k, v in stored_fields(before)} - {
                k for (k, v), (_, w) in zip(stored_fields(before),
                                            stored_fields(after)) if v == w}
            for key in derived:
                cell = cells[keys.index(key)]
                if "same" not in cls and changed & MADE_FROM[key]:
                    seen.add(key)
                    want = f"{was[key]} → {now[key]}"
                else:
                    want = now[key]
                check(cell == want, f"{label}: {key} of {after['index']}: "
                      f"{cell!r}, not {want!r}")
            for key, value in stored_fields(after):
                if key in changed and key in RESISTANCES:
                    cell = cells[keys.index(key)]
                    check(re.fullmatch(r"\d → \d \S+ → \S+", cell),
                          f"{label}: grade {key}: {cell!r}")
                    seen.add("grade")
    check(seen == set(MADE_FROM) | {"grade"},
          f"{label}: shown changed: {sorted(seen)}")


RESISTANCES = set("炎氷バデ死砕眠封減幻吸乱遅光")


def edit_derived(source, target):
    """A copy of SOURCE with bytes of a few records inverted, so that every
    stored field a derived value is made from changes somewhere: monster 5's
    drop item and first grades, items 7 and 8 from their category to their
    price."""
    data = bytearray(open(source, "rb").read())
    monster = lambda i, b: 0x20000 + 37 * i + b
    item = lambda i, b: 0x40043 + 19 * i + b
    for at in (monster(5, 12), monster(5, 30), item(7, 2), item(7, 3),
               item(7, 6), item(7, 7), item(7, 10), item(8, 13)):
        data[at] ^= 0x21
    open(target, "wb").write(data)


def strings_of(data):
    """The string table's 959 strings, as code bytes, and the offset just
    past the last one's terminator."""
    strings, at = [], STRING_TABLE
    while len(strings) < STRING_COUNT:
        end = data.index(TERMINATOR, at)
        strings.append(bytes(data[at:end]))
        at = end + 1
    return strings, at


def with_strings(data, changes):
    """DATA with the strings numbered in CHANGES given new codes, the table
    written anew from its start (what followed it stays where the table
    grows no further)."""
    strings, _ = strings_of(data)
    for number, codes in changes.items():
        strings[number] = codes
    table = b"".join(codes + bytes([TERMINATOR]) for codes in strings)
    out = bytearray(data)
    out[STRING_TABLE:STRING_TABLE + len(table)] = table
    return out


def check_strings(source, work):
    """Edits of the string table and of bytes never listed, each diffed
    against the sample: a string no record names is listed whole, by
    number, old → new, and makes the status 1; one a record names shows as
    that record's name, and is listed too when the names its records show
    stay the same (its change lies past a name field's bytes); an image differing only in its checksum bytes or in
    a bit no field reads gets the one summary line, and the status 0."""
    data = open(os.path.join(work, source), "rb").read()
    monsters, items = exported(source, work)
    names = {r["nameId"]: r["name"] for r in monsters + items}
    strings, _ = strings_of(data)
    unnamed = [n for n in range(STRING_COUNT) if n not in names]
    # Named strings whose exported names are whole: a name of at most 27
    # Shift-JIS bytes is no cut of a longer string (a character is at most
    # 4 bytes, a name field 31).
    whole = [n for n, name in sorted(names.items())
             if strings[n] and len(name.encode("cp932")) <= 27]
    x, y, z = unnamed[:3]
    p, q, r = whole[:3]
    long_codes, long_text = b"", ""
    for n in whole:
        if len(long_text.encode("cp932")) > 31:
            break
        long_codes += strings[n]
        long_text += names[n]
    assert len(long_text.encode("cp932")) > 31, long_text
    named_by = next(n for n in whole[3:] if names[n] != names[q])
    long_named = next(n for n in whole[3:] if n != named_by)
    # The old image: strings x, y, z hold string p's codes, string long_named
    # (which records name) the long codes, longer than its name shows.
    old = with_strings(data, {x: strings[p], y: strings[p], z: strings[p],
                              long_named: long_codes})
    cases = [
        ("a string no record names", {x: strings[q]}, None,
         [(x, names[p], names[q])]),
        ("two, in number order", {z: strings[q], y: strings[r]}, None,
         [(y, names[p], names[r]), (z, names[p], names[q])]),
        ("emptied", {x: b""}, None, [(x, names[p], "－－－")]),
        ("longer than a name field, listed whole", {x: long_codes}, None,
         [(x, names[p], long_text)]),
        ("a string a record names: shown as its name",
         {named_by: strings[q]}, None, []),
        # Its records show the same name in both images: the string is
        # listed as one that no record names.
        ("named, changed past what its names show: listed",
         {long_named: long_codes + strings[q]}, None,
         [(long_named, long_text, long_text + names[q])]),
        ("the checksum bytes only", {},
         lambda d: d.__setitem__(slice(CHECKSUM_BYTES, CHECKSUM_BYTES + 4),
                                 bytes(b ^ 0xFF for b in
                                       d[CHECKSUM_BYTES:CHECKSUM_BYTES + 4])),
         []),
        ("a bit no field reads (monster 0, byte 23)", {},
         lambda d: d.__setitem__(MONSTER_TABLE + 23,
                                 d[MONSTER_TABLE + 23] ^ 1), []),
    ]
    open(os.path.join(work, "s-old.smc"), "wb").write(old)
    (om, oi) = exported("s-old.smc", work)
    for what, changes, edit, listed in cases:
        label = f"strings: {what}"
        new = with_strings(old, changes)
        if edit:
            edit(new)
        open(os.path.join(work, "s-new.smc"), "wb").write(new)
        nm, ni = exported("s-new.smc", work)
        records = expected_changes(om, nm) + expected_changes(oi, ni)
        check(bool(records) == (what.startswith("a string a record")),
              f"{label}: records {records}")
        if records:
            check([c["field"] for r in records for c in r["changes"]] ==
                  ["name"] and records[0]["changes"][0]["new"] == names[q],
                  f"{label}: the record's name {records}")
        status = 1 if listed or records else 0

        text = run("diff", "s-old.smc", "s-new.smc", cwd=work)
        lines = text.stdout.decode("utf-8").splitlines()
        check(text.returncode == status, f"{label}: exit {text.returncode}")
        want = [f"文字列 {n}: {a} → {b}" for n, a, b in listed]
        check([l for l in lines if l.startswith("文字列")] == want,
              f"{label}: summary {lines}")
        check(f"strings {len(listed)}, other bytes 0 in 0 run(s)" in lines[-3],
              f"{label}: totals {lines[-3]}")
        check((ONLY_UNLISTED in lines) == (status == 0) and
              lines.count(ONLY_UNLISTED) <= 1 and
              (status == 1 or lines[0] == ONLY_UNLISTED),
              f"{label}: the line of what is never listed {lines}")

        out = tempfile.mkdtemp(dir=work)
        files = run("diff", "--format", "all", "-o", out, "s-old.smc",
                    "s-new.smc", cwd=work)
        check(files.returncode == status, f"{label}: --format all exit")
        with open(os.path.join(out, "ZT8Diff.json"), encoding="utf-8") as f:
            doc = json.load(f)
        check(doc["strings"] == [{"number": n, "old": a, "new": b}
                                 for n, a, b in listed],
              f"{label}: JSON {doc['strings']}")
        check(doc["otherBytes"]["ranges"] == 0, f"{label}: no other bytes")
        with open(os.path.join(out, "ZT8Diff.csv"), encoding="utf-8-sig",
                  newline="") as f:
            rows = [row for row in csv.reader(f) if row[0] == "strings"]
        check(rows == [["strings", str(n), "", "text", a, b]
                       for n, a, b in listed], f"{label}: CSV {rows}")
        page = open(os.path.join(out, "ZT8Diff.html"), encoding="utf-8").read()
        parser = _Tables()
        parser.feed(page)
        shown = [cells for (heads, _), (_, rows) in
                 zip(parser.tables, parser.details)
                 if [h for h, _ in heads] == ["番号", "旧", "新"]
                 for _, cells in rows]
        check(shown == [[str(n), a, b] for n, a, b in listed] and
              'href="#strings-section"' in page and
              'id="strings-section"' in page and
              (ONLY_UNLISTED in page) == (status == 0),
              f"{label}: page {shown}")


def check_unnamed_bytes(work):
    """A file name that is not UTF-8 (Shift-JIS here) is written into the
    JSON with each ill-formed sequence replaced by U+FFFD, as Python's
    decoder with errors="replace" replaces it; the JSON stays UTF-8."""
    name = b"\x83\x8d\x83\x80.smc"
    with open(os.path.join(os.fsencode(work), name), "wb") as f:
        f.write(open(os.path.join(work, "a.smc"), "rb").read())
    out = tempfile.mkdtemp(dir=work)
    done = run("diff", "--format", "json", "-o", out, "a.smc", name, cwd=work)
    check(done.returncode == 0, f"Shift-JIS name: exit {done.returncode}")
    raw = open(os.path.join(out, "ZT8Diff.json"), "rb").read()
    try:
        doc = json.loads(raw.decode("utf-8"))
    except UnicodeDecodeError as error:
        check(False, f"Shift-JIS name: the JSON is not UTF-8: {error}")
        return
    want = name.decode("utf-8", errors="replace")
    check(doc["new"]["file"] == want,
          f"Shift-JIS name: file {doc['new']['file']!r}, not {want!r}")


def main():
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        def make(name, *args):
            subprocess.run(args, check=True, cwd=work)
        make("a.smc", SAMPLE_ROM, "a.smc")
        make("h.smc", SAMPLE_ROM, "h.smc", "--layout", "4m-header")
        make("e.smc", E2E_ROM, "e.smc", "edited")
        make("eh.smc", E2E_ROM, "eh.smc", "edited", "4m-header")
        edit_derived(os.path.join(work, "a.smc"), os.path.join(work, "d.smc"))
        check_derived("a.smc", "d.smc", work)
        check_strings("a.smc", work)
        check_unnamed_bytes(work)
        for old, new in (("a.smc", "a.smc"), ("a.smc", "h.smc"),
                         ("a.smc", "e.smc"), ("h.smc", "e.smc"),
                         ("a.smc", "eh.smc"), ("eh.smc", "a.smc")):
            compare(old, new, work)

        # A refused file is named with the dump's message; exit 2.
        open(os.path.join(work, "short.smc"), "wb").write(b"\0" * 1000)
        refused = run("diff", "a.smc", "short.smc", cwd=work)
        check(refused.returncode == 2 and refused.stderr.decode() ==
              "zt8dump: short.smc: ZT8(SFC)のファイルではありません\n",
              f"refused file: {refused}")
        check(run("diff", "a.smc", cwd=work).returncode == 2, "one file")
        check(run("diff", "--format", "xml", "a.smc", "e.smc",
                  cwd=work).returncode == 2, "unknown format")
    if failures:
        sys.exit(f"{len(failures)} failure(s)")
    print("ok")


main()
