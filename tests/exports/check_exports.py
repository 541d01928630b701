#!/usr/bin/env python3
"""Checks the exports of one run against each other and against the text
reports of the same run, with Python's own readers only.

Usage: check_exports.py DIR

DIR holds MonsterData.txt and ItemData.txt (Shift-JIS, or UTF-8 after
--encoding utf-8) and the exports MonsterData.json, ItemData.json,
MonsterData.csv, ItemData.csv and ZT8Data.html of the same run (an export
that is missing is reported, the others are still checked). Checks:
- the JSON parses, holds 160 monsters and 229 items with the keys in the
  order of the manual's key lists (doc/manual.md, read as
  tests/docs/check_manual.py reads them), and is laid out as Python's json.dumps(indent=2) lays it out, with a
  final newline;
- the CSV starts with a byte order mark, ends every line with CRLF, and
  reads with the csv module into the same values as the JSON, its columns
  the JSON's keys in order with each list of objects spread out (an
  object with a label is the column of that label holding its grade, the
  n-th other object a column KEYn for each of its keys);
- every value the text reports show agrees with the JSON;
- the HTML tables hold one row per record, whose cells show the same texts.
Exit status 0 when all agree, 1 with one line per difference otherwise.
"""
import csv
import html.parser
import io
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "docs"))
sys.dont_write_bytecode = True  # no cache left in the source tree
import check_manual  # noqa: E402  (the manual's key lists, read one way)

with open(os.path.join(ROOT, "doc", "manual.md"), encoding="utf-8") as _manual:
    _KEYS = check_manual.manual_json(_manual.read())[0]
MONSTER_KEYS = _KEYS["monsters"]
ITEM_KEYS = _KEYS["items"]
RESISTANCE_LABELS = list("炎氷バデ死砕眠封減幻吸乱遅光")
MARKS = ["×", "△", "○", "◎"]
CLASS_INITIALS = list("勇戦魔僧武賢商遊盗")
CATEGORY_LABELS = ["武器", "鎧", "盾", "兜", "装飾品"]
STAT_LABELS = ["攻撃力", "すばやさ", "守備力", "賢さ", "運", "体力"]
NO_STAT = "(上昇能力値なし)"
TAGS = ["(女性専用)", "(男性専用)", "(消耗品)", "(売却不可)", "(貴重品)", "(呪い)",
        "(道具整理非対象)", "(イベントアイテム)"]

problems = []


def problem(text):
    problems.append(text)


def expect(where, what, got, wanted):
    if got != wanted:
        problem(f"{where}: {what} is {got!r}, expected {wanted!r}")


def read_bytes(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        problem(f"{name}: missing")
        return None
    with open(path, "rb") as f:
        return f.read()


def text_report(data):
    """The entries of a text report, decoded (UTF-8 or code page 932)."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("cp932")
    if not text.endswith("\n\n"):
        problem("a text report does not end with an empty line")
    return text[:-2].split("\n\n") if text else []


def mask_text(mask):
    return "".join(CLASS_INITIALS[b] if mask >> b & 1 else "・" for b in range(9))


def stat_text(stat_type, value):
    if 1 <= stat_type <= 6:
        return f"{STAT_LABELS[stat_type - 1]}:+{value}"
    return NO_STAT


def item_tags(item):
    tags = ""
    if item["gender"] == "women":
        tags += TAGS[0]
    if item["gender"] == "men":
        tags += TAGS[1]
    for key, tag, when in (("reusable", TAGS[2], False), ("sellable", TAGS[3], False),
                           ("valuable", TAGS[4], True), ("cursed", TAGS[5], True),
                           ("sortable", TAGS[6], False), ("eventItem", TAGS[7], True)):
        if item[key] is when:
            tags += tag
    return tags


def load_json(folder, name, key, keys, count):
    data = read_bytes(folder, name)
    if data is None:
        return None
    text = data.decode("utf-8")
    document = json.loads(text, object_pairs_hook=lambda pairs: pairs)
    if [k for k, _ in document] != [key]:
        problem(f"{name}: the top level is not one key {key!r}")
        return None
    records = document[0][1]
    if len(records) != count:
        problem(f"{name}: {len(records)} entries, not {count}")
    for n, record in enumerate(records):
        if [k for k, _ in record] != keys:
            problem(f"{name}: entry {n} has the keys {[k for k, _ in record]}")
            break
    plain = json.loads(text)
    if text != json.dumps(plain, indent=2, ensure_ascii=False) + "\n":
        problem(f"{name}: not laid out with an indent of 2 and a final newline")
    return plain[key]


def load_csv(folder, name):
    data = read_bytes(folder, name)
    if data is None:
        return None
    if not data.startswith(b"\xef\xbb\xbf"):
        problem(f"{name}: no byte order mark")
    if data.replace(b"\r\n", b"").find(b"\n") >= 0 or not data.endswith(b"\r\n"):
        problem(f"{name}: a line does not end with CRLF")
    with io.open(os.path.join(folder, name), encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f))
    return rows


def csv_columns(record):
    """The CSV columns of a JSON record, (name, text) in order: each list of
    objects spread out, the classes as the mask text, null empty, a flag 0
    or 1."""
    columns = []
    for key, value in record.items():
        if isinstance(value, list) and value and isinstance(value[0], dict):
            for n, part in enumerate(value, 1):
                if "label" in part:
                    columns.append((part["label"], part["grade"]))
                else:
                    columns += [(f"{k}{n}", v) for k, v in part.items()]
        elif key in ("equipClasses", "useClasses"):
            columns.append((key, mask_text(record[key.replace("Classes", "Mask")])))
        else:
            columns.append((key, value))
    return [(name, "" if v is None else ("1" if v else "0") if isinstance(v, bool) else str(v))
            for name, v in columns]


def csv_fields(record):
    return [text for _, text in csv_columns(record)]


def check_csv(name, rows, header, records, to_fields):
    if rows is None or records is None:
        return
    expect(name, "the header", rows[0], header)
    if len(rows) - 1 != len(records):
        problem(f"{name}: {len(rows) - 1} rows, the JSON has {len(records)}")
    for n, (row, record) in enumerate(zip(rows[1:], records)):
        if row != to_fields(record):
            problem(f"{name}: row {n} is {row}, the JSON gives {to_fields(record)}")


def check_monster_entry(n, entry, m):
    where = f"MonsterData entry {n}"
    lines = entry.split("\n")
    patterns = [
        r"\(0x([0-9A-F]{3})\)(.*)",
        r"Lv:(\d+), 経験値:(\d+), ゴールド:(\d+) 最大出現数:(\d+)匹",
        r"攻撃力:(\d+), 守備力:(\d+), すばやさ:(\d+), 最大ＨＰ:(\d+), 最大ＭＰ:(\d+)",
        r"知能:(\d+), パターン:(\d+), 回避率:(\d+), 行動回数:(\d+), 自然回復:(\d+), 集中攻撃:(\d+)",
        r"ドロップアイテム名:(.*), ドロップ確率:(\d+)",
        r"耐性 (.*)",
        r"     (.*)",
        r"パレットアクセス番号:(\d+), モンスターグラフィック番号:(\d+)",
    ] + [r"行動番号" + "１２３４５６７８"[k] + r":(\d{3,}) \(ani:(\d+)\)" for k in range(8)]
    if len(lines) != len(patterns):
        problem(f"{where}: {len(lines)} lines")
        return
    found = []
    for line, pattern in zip(lines, patterns):
        match = re.fullmatch(pattern, line)
        if not match:
            problem(f"{where}: unexpected line {line!r}")
            return
        found.append(match.groups())
    expect(where, "index", m["index"], int(found[0][0], 16))
    expect(where, "name", m["name"], found[0][1])
    keys = ["level", "experience", "gold", "maxAppearance", "attack", "defense", "agility",
            "maxHp", "maxMp", "intelligence", "pattern", "evasion", "actionCount",
            "naturalRecovery", "focusAttack"]
    numbers = [int(v) for groups in found[1:4] for v in groups]
    for key, value in zip(keys, numbers):
        expect(where, key, m[key], value)
    expect(where, "dropItemName", m["dropItemName"], found[4][0])
    expect(where, "dropRate", m["dropRate"], int(found[4][1]))
    shown = found[5][0] + found[6][0]
    wanted = ""
    for r in m["resistances"]:
        grade = r["grade"]
        wanted += r["label"] + ":" + (MARKS[grade] + " " if 0 <= grade < 4 else "")
    expect(where, "the resistances", wanted, shown)
    expect(where, "resistance labels", [r["label"] for r in m["resistances"]], RESISTANCE_LABELS)
    expect(where, "paletteNumber", m["paletteNumber"], int(found[7][0]))
    expect(where, "graphicNumber", m["graphicNumber"], int(found[7][1]))
    for k in range(8):
        expect(where, f"action {k + 1}", m["actions"][k]["action"], int(found[8 + k][0]))
        expect(where, f"animation {k + 1}", m["actions"][k]["animation"], int(found[8 + k][1]))


def check_item_entry(n, entry, i):
    where = f"ItemData entry {n}"
    lines = entry.split("\n")
    match = re.fullmatch(r"\(0x([0-9A-F]{3})\)(.*)", lines.pop(0))
    if not match:
        problem(f"{where}: no first line")
        return
    expect(where, "index", i["index"], int(match.group(1), 16))
    expect(where, "name", i["name"], match.group(2))
    # The labels and lists follow from the numbers by the rules of the page.
    category, stat_type = i["category"], i["statType"]
    expect(where, "categoryLabel", i["categoryLabel"],
           CATEGORY_LABELS[category] if category < 5 else None)
    expect(where, "statLabel", i["statLabel"],
           STAT_LABELS[stat_type - 1] if 1 <= stat_type <= 6 else None)
    for key, mask in (("equipClasses", "equipMask"), ("useClasses", "useMask")):
        expect(where, key, i[key], [c for b, c in enumerate(CLASS_INITIALS) if i[mask] >> b & 1])
    expect(where, "gender", i["gender"],
           {1: "women", 2: "any"}.get(i["genderLimit"], "men") if i["genderLimit"] < 4 else "any")
    expect(where, "sellingPrice", i["sellingPrice"], i["price"] * 3 >> 2 & 0xFFFFFFFF)
    if category < 5:
        expect(where, "the category line", f"{i['categoryLabel']} {stat_text(stat_type, i['statValue'])}",
               lines.pop(0) if lines else None)
        expect(where, "the equip line", "装備可能: " + mask_text(i["equipMask"]),
               lines.pop(0) if lines else None)
    expect(where, "the use line", "使用可能: " + mask_text(i["useMask"]), lines.pop(0) if lines else None)
    tags = item_tags(i)
    if tags:
        expect(where, "the tags", tags, lines.pop(0) if lines else None)
    expect(where, "the price line", f"買値:{i['price']} 売値:{i['sellingPrice']}",
           lines.pop(0) if lines else None)
    if lines:
        problem(f"{where}: more lines {lines}")


class Tables(html.parser.HTMLParser):
    """The cell texts of each table with an id, row by row."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables = {}
        self.table = None
        self.row = None
        self.cell = None
        self.section = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table" and "id" in attrs:
            self.table = self.tables.setdefault(attrs["id"], [])
        elif tag in ("thead", "tbody"):
            self.section = tag
        elif tag == "tr" and self.table is not None and self.section == "tbody":
            self.row = []
            self.table.append(self.row)
        elif tag == "td" and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr":
            self.row = None
        elif tag == "table":
            self.table = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def html_cells_of_monster(m):
    cells = [f"0x{m['index']:03X}", m["name"]]
    cells += [str(m[k]) for k in MONSTER_KEYS[1:2] + MONSTER_KEYS[3:19]]
    cells += [m["dropItemName"], str(m["dropRate"])]
    cells += [MARKS[r["grade"]] if r["grade"] < 4 else "" for r in m["resistances"]]
    cells += [str(m["paletteNumber"]), str(m["graphicNumber"])]
    cells += [f"{a['action']:03d} ani:{a['animation']}" for a in m["actions"]]
    return cells


def html_cells_of_item(i):
    return [f"0x{i['index']:03X}", i["name"], str(i["nameId"]), i["categoryLabel"] or "",
            stat_text(i["statType"], i["statValue"]), mask_text(i["equipMask"]),
            mask_text(i["useMask"]), item_tags(i), str(i["price"]), str(i["sellingPrice"])]


def check_html(folder, monsters, items):
    data = read_bytes(folder, "ZT8Data.html")
    if data is None:
        return
    parser = Tables()
    parser.feed(data.decode("utf-8"))
    for table, records, to_cells in (("monsters", monsters, html_cells_of_monster),
                                     ("items", items, html_cells_of_item)):
        rows = parser.tables.get(table)
        if rows is None:
            problem(f"ZT8Data.html: no table {table!r}")
            continue
        if records is None:
            continue
        if len(rows) != len(records):
            problem(f"ZT8Data.html: {len(rows)} rows in {table!r}, not {len(records)}")
        for n, (row, record) in enumerate(zip(rows, records)):
            if row != to_cells(record):
                problem(f"ZT8Data.html: {table} row {n} is {row}, the JSON gives {to_cells(record)}")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    monsters = load_json(folder, "MonsterData.json", "monsters", MONSTER_KEYS, 160)
    items = load_json(folder, "ItemData.json", "items", ITEM_KEYS, 229)
    for name, records in (("MonsterData.csv", monsters), ("ItemData.csv", items)):
        header = [column for column, _ in csv_columns(records[0])] if records else None
        check_csv(name, load_csv(folder, name), header, records, csv_fields)
    for name, records, check in (("MonsterData.txt", monsters, check_monster_entry),
                                 ("ItemData.txt", items, check_item_entry)):
        data = read_bytes(folder, name)
        if data is None or records is None:
            continue
        entries = text_report(data)
        if len(entries) != len(records):
            problem(f"{name}: {len(entries)} entries, the JSON has {len(records)}")
        for n, (entry, record) in enumerate(zip(entries, records)):
            check(n, entry, record)
    if monsters is not None and items is not None:
        for n, m in enumerate(monsters):
            if m["dropItemId"] < len(items):
                expect(f"MonsterData entry {n}", "dropItemName", m["dropItemName"],
                       items[m["dropItemId"]]["name"])
    check_html(folder, monsters, items)
    for line in problems[:50]:
        print(line, file=sys.stderr)
    if len(problems) > 50:
        print(f"... and {len(problems) - 50} more", file=sys.stderr)
    if problems:
        return 1
    print(f"exports agree: {len(monsters or [])} monsters, {len(items or [])} items")
    return 0


if __name__ == "__main__":
    sys.exit(main())
