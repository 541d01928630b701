#!/usr/bin/env python3
"""Checks that the manual (doc/manual.md) tells what the program does.

  check_manual.py options ZT8DUMP
      Every option `ZT8DUMP --help` prints (-x, --long) is in the first column
      of the manual's option table (section "Options"), and every option of
      that column is in --help.
  check_manual.py messages MESSAGES_H RUN_H
      Every UTF-8 text of the messages header (captions and texts: its string
      literals that hold non-ASCII characters) is in the first column of the
      manual's message table (section "Messages", rows "CAPTION: TEXT"), and
      every caption and text of that column is in the header. A message about
      an output file is its name followed by a text of the header: such a
      text must be in the table after each of the output files' names (the
      plain file names among RUN_H's string constants), and nowhere alone.
  check_manual.py sentences SECTION HEADER...
      Every sentence of the headers (the texts of their Phrase<"..."> and
      std::string_view constants that hold non-ASCII characters) is a line
      of a plain ``` block of the manual's section "## SECTION", each "{}"
      standing for one or more words there (FILE, ROW COLUMN, VALUE, ...),
      and every line of those blocks is one of the sentences.
  check_manual.py examples ZT8DUMP ZT8_SAMPLE_ROM
      Runs every ```console block of the manual, each in a fresh folder that
      holds the sample image zt8.smc, the two programs on the PATH, in the
      C.UTF-8 locale, with standard input from /dev/null: each "$ COMMAND"
      line through bash, its standard output and error together compared
      with the lines below it up to the next command (blanks at the ends of
      lines not counted). A command must exit with 0: an example whose
      failure matters shows its status with "; echo $?".
  check_manual.py json_keys ZT8DUMP ZT8_SAMPLE_ROM
      Writes the JSON and CSV exports of the sample image and reads them
      with Python's json and csv: the keys of each record are the manual's
      key list (section "Formats", "### JSON", lines "- monsters: `...`" and
      "- items: `...`"), in its order; the objects of `resistances` and
      `actions` have the keys, the number and (resistances) the labels in
      the order the manual gives; and each CSV header is the key list with
      those two spread into columns as the manual's CSV section says.

MANUAL is doc/manual.md beside this script's repository unless --manual
names another. Exit status: 0 when the manual agrees, 1 when not.
"""
import csv
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Options are words that begin with one or two dashes and a letter, at the
# start of a line or after a blank, comma, bar or bracket: "-o," and
# "--format" in "-o,--output-dir DIR" or "[--format LIST]", not "Shift-JIS",
# "utf-8" or a lone "--".
OPTION = re.compile(r"(?:^|(?<=[\s,|\[\]]))(--?[A-Za-z][A-Za-z0-9-]*)")


def section(manual, title):
    """The lines of the manual's section "## TITLE", up to the next one."""
    match = re.search(r"^## " + re.escape(title) + r"\n(.*?)(?=^## |\Z)", manual, re.M | re.S)
    if not match:
        sys.exit(f"FAIL: the manual has no section '## {title}'")
    return match.group(1).split("\n")


def first_column(lines):
    """The first cells of the body rows of the section's first table."""
    cells = []
    rows = [line for line in lines if line.startswith("|")]
    for row in rows[2:]:
        cells.append(re.split(r"(?<!\\)\|", row.strip()[1:-1])[0].strip().replace("`", ""))
    return cells


def compare(what, wanted_name, wanted, found_name, found):
    missing = sorted(wanted - found)
    stale = sorted(found - wanted)
    for name in missing:
        print(f"FAIL: {what} in {wanted_name} but not in {found_name}: {name}")
    for name in stale:
        print(f"FAIL: {what} in {found_name} but not in {wanted_name}: {name}")
    return not missing and not stale


def check_options(manual, zt8dump):
    help_text = subprocess.run([zt8dump, "--help"], capture_output=True, text=True,
                               check=True).stdout
    in_help = set(OPTION.findall(help_text))
    if not in_help:
        print(f"FAIL: found no option in zt8dump --help:\n{help_text}")
        return False
    in_manual = set()
    for cell in first_column(section(manual, "Options")):
        in_manual |= set(OPTION.findall(cell))
    if compare("option", "--help", in_help, "the manual's option table", in_manual):
        print("the manual's option table and --help agree: " + " ".join(sorted(in_help)))
        return True
    return False


def utf8_literals(source):
    """The string literals of C++ source that hold non-ASCII characters
    (the UTF-8 texts; the Shift-JIS bytes are written as escapes)."""
    source = re.sub(r"//[^\n]*|/\*.*?\*/", "", source, flags=re.S)
    return {text for text in re.findall(r'"((?:[^"\\\n]|\\.)*)"', source)
            if any(ord(c) > 127 for c in text)}


def output_names(run_h):
    """The plain file names among the string constants of the run's header."""
    with open(run_h, encoding="utf-8") as f:
        values = re.findall(r'constexpr char \w+\[\] = "([^"]*)";', f.read())
    return sorted(v for v in values if re.fullmatch(r"[\w-]+\.\w+", v))


def check_messages(manual, messages_h, run_h):
    with open(messages_h, encoding="utf-8") as f:
        in_header = utf8_literals(f.read())
    if not in_header:
        print(f"FAIL: found no UTF-8 text in {messages_h}")
        return False
    names = output_names(run_h)
    if not names:
        print(f"FAIL: found no file name in {run_h}")
        return False
    in_manual = set()
    for cell in first_column(section(manual, "Messages")):
        caption, sep, text = cell.partition(": ")
        if not sep:
            print(f"FAIL: the message table's row '{cell}' is not 'CAPTION: TEXT'")
            return False
        in_manual |= {caption, text}
    # The texts that follow a file's name, each wanted after every name.
    after_names = {t for t in in_header if any(n + t in in_manual for n in names)}
    wanted = (in_header - after_names) | {n + t for n in names for t in after_names}
    if compare("message text", messages_h, wanted, "the manual's message table", in_manual):
        print(f"the manual's message table holds the {len(in_header)} texts of the header, "
              f"{len(after_names)} of them after each of the {len(names)} file names")
        return True
    return False


def sentence_texts(header):
    """The sentences of a header: its Phrase<"..."> texts and its
    string_view constants, adjacent literals joined, those holding
    non-ASCII characters only."""
    with open(header, encoding="utf-8") as f:
        source = f.read()
    literal = r'"(?:[^"\\]|\\.)*"'
    found = re.findall(r"Phrase<\s*((?:" + literal + r"\s*)+)>", source)
    found += re.findall(r"std::string_view\s+\w+\s*=\s*((?:" + literal + r"\s*)+);", source)
    texts = []
    for joined in found:
        text = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', joined))
        if re.search(r"[^\x00-\x7f]", text):
            texts.append(text)
    return texts


def check_sentences(manual, title, headers):
    texts = [t for h in headers for t in sentence_texts(h)]
    if not texts:
        print(f"FAIL: found no sentence in {' '.join(headers)}")
        return False
    lines = []
    inside = None
    for line in section(manual, title):
        if line.startswith("```"):
            inside = (line == "```") if inside is None else None
            continue
        if inside:
            lines.append(line)
    patterns = {t: re.compile("^" + ".+?".join(re.escape(p) for p in t.split("{}")) + "$")
                for t in texts}
    ok = True
    for text, pattern in patterns.items():
        if not any(pattern.match(line) for line in lines):
            print(f"FAIL: '{text}' is in no block of the manual's section '{title}'")
            ok = False
    for line in lines:
        if not any(pattern.match(line) for pattern in patterns.values()):
            print(f"FAIL: the manual's line '{line}' (section '{title}') is no sentence of the program")
            ok = False
    if ok:
        print(f"the manual's section '{title}' holds the {len(texts)} sentences, and no other line")
    return ok


def console_blocks(manual):
    """Each ```console block as a list of (line number, command, expected
    output lines)."""
    blocks = []
    lines = manual.split("\n")
    i = 0
    while i < len(lines):
        if lines[i].strip() == "```console":
            block = []
            i += 1
            while not lines[i].startswith("```"):
                if lines[i].startswith("$ "):
                    block.append((i + 1, lines[i][2:], []))
                elif not block:
                    sys.exit(f"FAIL: manual line {i + 1}: a console block must begin with '$ '")
                else:
                    block[-1][2].append(lines[i])
                i += 1
            blocks.append(block)
        i += 1
    return blocks


def check_examples(manual, zt8dump, sample_rom):
    for program in (zt8dump, sample_rom):
        if not os.access(program, os.X_OK):
            print(f"FAIL: no program {program}")
            return False
    blocks = console_blocks(manual)
    if not blocks:
        print("FAIL: the manual has no console block")
        return False
    ok = True
    commands = 0
    with tempfile.TemporaryDirectory(prefix="zt8-manual-") as tmp:
        bin_dir = os.path.join(tmp, "bin")
        os.mkdir(bin_dir)
        os.symlink(os.path.abspath(zt8dump), os.path.join(bin_dir, "zt8dump"))
        os.symlink(os.path.abspath(sample_rom), os.path.join(bin_dir, "zt8-sample-rom"))
        env = {"PATH": bin_dir + ":/usr/bin:/bin", "LC_ALL": "C.UTF-8", "HOME": tmp}
        for number, block in enumerate(blocks):
            work = os.path.join(tmp, f"block-{number}")
            os.mkdir(work)
            subprocess.run(["zt8-sample-rom", "zt8.smc"], cwd=work, env=env, check=True,
                           stdout=subprocess.DEVNULL)
            for line, command, expected in block:
                commands += 1
                run = subprocess.run(["bash", "-c", command], cwd=work, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, timeout=60)
                output = run.stdout.decode("utf-8", errors="backslashreplace")
                got = [text.rstrip() for text in output.split("\n")]
                if got and got[-1] == "":
                    got.pop()
                want = [text.rstrip() for text in expected]
                if run.returncode != 0:
                    print(f"FAIL: manual line {line}: '{command}' exited with {run.returncode}")
                    ok = False
                if got != want:
                    print(f"FAIL: manual line {line}: '{command}' printed:")
                    print("\n".join("  | " + text for text in got))
                    print("  the manual shows:")
                    print("\n".join("  | " + text for text in want))
                    ok = False
            shutil.rmtree(work)
    if ok:
        print(f"the manual's {commands} example commands in {len(blocks)} blocks print what it shows")
    return ok


def subsection(lines, title):
    """The lines of the subsection "### TITLE" of a section's lines."""
    text = "\n".join(lines)
    match = re.search(r"^### " + re.escape(title) + r"\n(.*?)(?=^### |\Z)", text, re.M | re.S)
    if not match:
        sys.exit(f"FAIL: the manual has no subsection '### {title}'")
    return match.group(1)


def manual_json(manual):
    """What the manual's JSON section says of the records: for "monsters"
    and "items" the key list, and of the monsters' nested lists, for each
    its object keys and number (and the labels of the resistances)."""
    text = subsection(section(manual, "Formats"), "JSON")
    keys = {}
    for record in ("monsters", "items"):
        match = re.search(r"^- " + record + r": `([^`]*)`", text, re.M)
        if not match:
            sys.exit(f"FAIL: the manual's JSON section has no line '- {record}: `...`'")
        keys[record] = [key.strip() for key in match.group(1).split(",")]
    nested = {}
    for name in ("resistances", "actions"):
        match = re.search(r"`" + name + r"`(?: is)? (\d+) objects\s+`(\{[^`]*\})`", text)
        if not match:
            sys.exit(f"FAIL: the manual's JSON section does not say what `{name}` holds")
        nested[name] = (int(match.group(1)), re.findall(r'"(\w+)":', match.group(2)))
    match = re.search(r"`resistances`.*?in the\s+order ([^,`]+),", text, re.S)
    if not match:
        sys.exit("FAIL: the manual's JSON section gives no order of the resistances")
    labels = match.group(1).split()
    return keys, nested, labels


def check_json_keys(manual, zt8dump, sample_rom):
    keys, nested, labels = manual_json(manual)
    zt8dump, sample_rom = os.path.abspath(zt8dump), os.path.abspath(sample_rom)
    ok = True

    def expect(condition, what):
        nonlocal ok
        if not condition:
            print(f"FAIL: {what}")
            ok = False

    with tempfile.TemporaryDirectory(prefix="zt8-manual-") as tmp:
        subprocess.run([sample_rom, "zt8.smc"], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
        subprocess.run([zt8dump, "--format", "json,csv", "zt8.smc"], cwd=tmp, check=True,
                       stdout=subprocess.DEVNULL)
        for record, stem in (("monsters", "Monster"), ("items", "Item")):
            with open(os.path.join(tmp, stem + "Data.json"), encoding="utf-8") as f:
                records = json.load(f)[record]
            with open(os.path.join(tmp, stem + "Data.csv"), encoding="utf-8-sig", newline="") as f:
                header = next(csv.reader(f))
            expect(records, f"{stem}Data.json holds no record")
            for row in records:
                if list(row) != keys[record]:
                    expect(False, f"{stem}Data.json record {row.get('index')}: keys\n  "
                           f"{', '.join(row)}\n  the manual lists\n  {', '.join(keys[record])}")
                    break
            columns = []
            for key in keys[record]:
                if record == "monsters" and key == "resistances":
                    columns += labels
                elif record == "monsters" and key == "actions":
                    count, names = nested["actions"]
                    columns += [f"{name}{n}" for n in range(1, count + 1) for name in names]
                else:
                    columns.append(key)
            expect(header == columns, f"{stem}Data.csv header\n  {', '.join(header)}\n  "
                   f"the manual's keys make\n  {', '.join(columns)}")
            if record != "monsters" or not records:
                continue
            for name, (count, names) in nested.items():
                values = records[0].get(name, [])
                expect(len(values) == count and all(list(v) == names for v in values),
                       f"MonsterData.json's {name}: {values}; the manual says {count} "
                       f"objects with keys {', '.join(names)}")
            got = [v.get("label") for v in records[0].get("resistances", [])]
            expect(got == labels, f"MonsterData.json's resistance labels {' '.join(map(str, got))}; "
                   f"the manual's order {' '.join(labels)}")
    if ok:
        print(f"the manual's JSON keys ({len(keys['monsters'])} of a monster, "
              f"{len(keys['items'])} of an item) are the exports' keys and CSV columns")
    return ok


def main(argv):
    manual_path = os.path.join(ROOT, "doc", "manual.md")
    if len(argv) > 2 and argv[-2] == "--manual":
        manual_path = argv[-1]
        argv = argv[:-2]
    with open(manual_path, encoding="utf-8") as f:
        manual = f.read()
    if len(argv) == 3 and argv[1] == "options":
        return check_options(manual, argv[2])
    if len(argv) == 4 and argv[1] == "messages":
        return check_messages(manual, argv[2], argv[3])
    if len(argv) >= 4 and argv[1] == "sentences":
        return check_sentences(manual, argv[2], argv[3:])
    if len(argv) == 4 and argv[1] == "examples":
        return check_examples(manual, argv[2], argv[3])
    if len(argv) == 4 and argv[1] == "json_keys":
        return check_json_keys(manual, argv[2], argv[3])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv) else 1)
