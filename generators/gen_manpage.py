#!/usr/bin/env python3
"""Writes doc/zt8dump.1, the man page, from doc/manual.md, the manual.

The manual is written in a small part of Markdown, and anything outside it
is refused, so that the page never silently loses a piece of the manual:

  # NAME - SUMMARY       the first line: the page's title and NAME section
  ## Heading             a section (.SH, in capitals)
  ### Heading            a subsection (.SS)
  a paragraph            lines up to an empty line (.PP)
  - item                 a list item; its further lines indented by two
                         spaces (.IP with a bullet)
  | a | b |              a table of two columns: a header row, the |---|
                         row, then one entry per row (.TP, the first cell
                         as the tag, in bold when it has no markup of its own)
  ```info ... ```        a block shown as it is (.nf), such as a console
                         transcript
  <!-- ... -->           a comment, left out of the page
  `code`, *italic*, **bold** within a line

The version on the page's title line is the VERSION file's, the date the
one CHANGELOG.md gives for that version's release.

Usage:
  gen_manpage.py          rewrite doc/zt8dump.1
  gen_manpage.py --check  exit 1 when doc/zt8dump.1 differs from what the
                          manual makes (run as a test)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANUAL = os.path.join(ROOT, "doc", "manual.md")
PAGE = os.path.join(ROOT, "doc", "zt8dump.1")


class ManualError(Exception):
    pass


def escape_text(text):
    """Plain text for roff: backslashes shown as such; a Markdown escape
    (a backslash before punctuation) is the punctuation itself."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in "\\`*_|[]()#-.!<>":
            c = text[i + 1]
            i += 1
        # Hyphens of plain text stay hyphens ("Shift-JIS", "read-only");
        # options are written as code, where a dash is a minus sign.
        out.append("\\e" if c == "\\" else c)
        i += 1
    return "".join(out)


def escape_code(text):
    """Text shown as written (code): backslashes and dashes kept as typed."""
    return text.replace("\\", "\\e").replace("-", "\\-")


INLINE = re.compile(r"`([^`]+)`|\*\*(.+?)\*\*|\*([^*\s][^*]*?)\*")


def inline(text):
    """One line of the manual with its code, bold and italic spans."""
    out = []
    pos = 0
    for match in INLINE.finditer(text):
        out.append(plain(text[pos : match.start()]))
        code, bold, italic = match.groups()
        if code is not None:
            out.append("\\fB" + escape_code(code) + "\\fR")
        elif bold is not None:
            out.append("\\fB" + escape_text(bold) + "\\fR")
        else:
            out.append("\\fI" + escape_text(italic) + "\\fR")
        pos = match.end()
    out.append(plain(text[pos:]))
    return "".join(out)


def plain(text):
    """Text outside code spans, which must hold no link and no HTML."""
    if re.search(r"\]\(|<[a-zA-Z/!]", text):
        raise ManualError(f"links and HTML are not kept in the man page: {text}")
    return escape_text(text)


def text_line(line):
    """A roff text line: one that begins with a dot or an apostrophe would
    be read as a request."""
    line = line.strip()
    return "\\&" + line if line[:1] in (".", "'") else line


def table_cells(line):
    """The cells of a table row; \\| is a bar inside a cell."""
    body = line.strip()
    if not (body.startswith("|") and body.endswith("|")):
        raise ManualError(f"a table row must begin and end with |: {line}")
    cells = re.split(r"(?<!\\)\|", body[1:-1])
    return [cell.strip().replace("\\|", "|") for cell in cells]


def render(manual, version, date):
    lines = manual.split("\n")
    if not lines or not lines[0].startswith("# "):
        raise ManualError("the manual must begin with '# NAME - SUMMARY'")
    name, sep, summary = lines[0][2:].partition(" - ")
    if not sep:
        raise ManualError("the first line must be '# NAME - SUMMARY'")
    out = [
        '.\\" The man page of zt8dump, generated from doc/manual.md by',
        '.\\" generators/gen_manpage.py: edit the manual, then run the script.',
        f'.TH {name.upper()} 1 {date} "{name} {version}" "User Commands"',
        '.\\" File and option names are not to be broken at a hyphen.',
        ".nh",
        ".SH NAME",
        f"{escape_code(name)} \\- {inline(summary)}",
    ]
    i = 1
    n = len(lines)
    while i < n:
        line = lines[i]
        stripped = line.strip()
        if not stripped:
            i += 1
        elif stripped.startswith("<!--"):
            while "-->" not in lines[i]:
                i += 1
                if i == n:
                    raise ManualError("a comment that does not end")
            i += 1
        elif line.startswith("### "):
            out.append(".SS " + inline(line[4:].strip()))
            i += 1
        elif line.startswith("## "):
            out.append(".SH " + inline(line[3:].strip().upper()))
            i += 1
        elif line.startswith("#"):
            raise ManualError(f"only one title, ## and ### headings: {line}")
        elif line.startswith("```"):
            i += 1
            out += [".PP", ".RS 4", ".nf"]
            while i < n and not lines[i].startswith("```"):
                out.append(text_line_raw(escape_code(lines[i].rstrip())))
                i += 1
            if i == n:
                raise ManualError("a ``` block that does not end")
            out += [".fi", ".RE"]
            i += 1
        elif line.startswith("|"):
            rows = []
            while i < n and lines[i].startswith("|"):
                rows.append(table_cells(lines[i]))
                i += 1
            if len(rows) < 3 or not all(re.fullmatch(r":?-+:?", c) for c in rows[1]):
                raise ManualError(f"a table needs a header row, a |---| row and entries: {line}")
            for row in [rows[0]] + rows[2:]:
                if len(row) != 2:
                    raise ManualError(f"a table has two columns: {'|'.join(row)}")
            for tag, body in rows[2:]:
                tag_text = inline(tag)
                if tag_text == escape_text(tag):
                    tag_text = "\\fB" + tag_text + "\\fR"
                out += [".TP", text_line(tag_text), text_line(inline(body))]
        elif line.startswith("- "):
            while i < n and lines[i].startswith("- "):
                item = [lines[i][2:]]
                i += 1
                while i < n and lines[i].startswith("  ") and lines[i].strip():
                    if lines[i].startswith("  - ") or lines[i].startswith("   "):
                        raise ManualError(f"lists do not nest: {lines[i]}")
                    item.append(lines[i].strip())
                    i += 1
                out += [".IP \\(bu 2", text_line(inline(" ".join(item)))]
        elif line.startswith("    ") or line.startswith("\t"):
            raise ManualError(f"indented code: write a ``` block: {line}")
        else:
            paragraph = []
            while i < n and lines[i].strip() and not re.match(r"(#|```|\||- |<!--)", lines[i]):
                paragraph.append(lines[i].strip())
                i += 1
            out += [".PP", text_line(inline(" ".join(paragraph)))]
    return "\n".join(out) + "\n"


def text_line_raw(line):
    """A line of a block shown as it is; an empty one stays empty."""
    return "\\&" + line if line[:1] in (".", "'") else line


def version_and_date():
    with open(os.path.join(ROOT, "VERSION"), encoding="utf-8") as f:
        version = f.readline().strip()
    with open(os.path.join(ROOT, "CHANGELOG.md"), encoding="utf-8") as f:
        changelog = f.read()
    match = re.search(r"^## \[" + re.escape(version) + r"\] - (\d{4}-\d{2}-\d{2})$",
                      changelog, re.M)
    if not match:
        raise ManualError(f"CHANGELOG.md has no '## [{version}] - DATE' entry")
    return version, match.group(1)


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] and not check:
        sys.exit("usage: gen_manpage.py [--check]")
    with open(MANUAL, encoding="utf-8") as f:
        manual = f.read()
    try:
        page = render(manual, *version_and_date())
    except ManualError as error:
        sys.exit(f"doc/manual.md: {error}")
    if check:
        try:
            with open(PAGE, encoding="utf-8") as f:
                current = f.read()
        except FileNotFoundError:
            current = None
        if current != page:
            sys.exit("doc/zt8dump.1 differs from what doc/manual.md makes: "
                     "run generators/gen_manpage.py")
        print("doc/zt8dump.1 is what doc/manual.md makes")
        return
    with open(PAGE, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
