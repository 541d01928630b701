#!/usr/bin/env python3
"""Writes src/report/cp932_table.h: the double-byte code page 932 characters
that the reports can hold, with their Unicode code points.

The characters are gathered from the Shift-JIS string literals of the sources
that produce report text (the character table in src/rom and the text
reports in src/report); their code points come from Python's cp932 codec.
A literal counts as Shift-JIS when it is written with escapes only (plain
ASCII and \\x..); a literal holding raw non-ASCII text or \\u escapes is UTF-8
and is skipped. Adjacent literals are joined before their bytes are read.

Usage:
  gen_utf8_table.py          rewrite the table
  gen_utf8_table.py --check  exit 1 when the committed table differs from the
                             one the sources need (run as a test)
"""
import glob
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "src", "report", "cp932_table.h")
SOURCE_GLOBS = ["src/rom/*.cpp", "src/rom/*.h", "src/report/*.cpp", "src/report/*.h"]


def literals(text):
    """Yields the bodies of the string literals of C++ source text, adjacent
    literals (only blanks and comments between them) joined, each as a list of
    (kind, value) pieces: ("byte", n), ("raw", character) or ("ucn", n)."""
    i = 0
    n = len(text)
    current = None  # pieces of the literal being joined

    def flush():
        nonlocal current
        if current is not None:
            joined.append(current)
        current = None

    joined = []
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            continue
        if c.isspace():
            i += 1
            continue
        if c == "'":  # a character literal
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            flush()
            continue
        if c == "R" and text.startswith('R"', i) and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.index("(", i)
            delim = text[i + 2:open_paren]
            close = text.index(")" + delim + '"', open_paren)
            body = text[open_paren + 1:close]
            pieces = [("raw", ch) if ord(ch) >= 0x80 else ("byte", ord(ch)) for ch in body]
            current = (current or []) + pieces
            i = close + len(delim) + 2
            continue
        if c == '"':
            j = i + 1
            pieces = []
            while text[j] != '"':
                ch = text[j]
                if ch != "\\":
                    pieces.append(("raw", ch) if ord(ch) >= 0x80 else ("byte", ord(ch)))
                    j += 1
                    continue
                e = text[j + 1]
                if e == "x":
                    k = j + 2
                    while k < n and text[k] in "0123456789abcdefABCDEF":
                        k += 1
                    pieces.append(("byte", int(text[j + 2:k], 16)))
                    j = k
                elif e in "01234567":
                    k = j + 1
                    while k < j + 4 and text[k] in "01234567":
                        k += 1
                    pieces.append(("byte", int(text[j + 1:k], 8)))
                    j = k
                elif e in "uU":
                    size = 4 if e == "u" else 8
                    pieces.append(("ucn", int(text[j + 2:j + 2 + size], 16)))
                    j += 2 + size
                else:
                    simple = {"n": 10, "t": 9, "r": 13, "a": 7, "b": 8, "f": 12, "v": 11}
                    pieces.append(("byte", simple.get(e, ord(e))))
                    j += 2
            current = (current or []) + pieces
            i = j + 1
            continue
        flush()
        # Skip an identifier or number whole, so that a quote is never taken
        # from inside one (u8"..." prefixes end up here too and are fine).
        j = i + 1
        while j < n and (text[j].isalnum() or text[j] == "_"):
            j += 1
        i = j
    flush()
    return joined


def double_byte_characters(pieces, where):
    """The double-byte characters of a Shift-JIS literal, as {code: text}."""
    found = {}
    data = bytes(value for _, value in pieces)
    k = 0
    while k < len(data):
        b = data[k]
        if b < 0x80 or 0xA1 <= b <= 0xDF:
            k += 1
            continue
        pair = data[k:k + 2]
        try:
            found[(pair[0] << 8) | pair[1]] = pair.decode("cp932")
        except (UnicodeDecodeError, IndexError):
            raise SystemExit(f"{where}: bytes {pair.hex()} are no code page 932 character")
        k += 2
    return found


def needed_characters():
    characters = {}
    for pattern in SOURCE_GLOBS:
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            where = os.path.relpath(path, ROOT)
            for pieces in literals(text):
                if any(kind != "byte" for kind, _ in pieces):
                    continue  # UTF-8 text
                characters.update(double_byte_characters(pieces, where))
    return characters


def render(characters):
    lines = [
        "// Generated by generators/gen_utf8_table.py from Python's cp932 codec; do",
        "// not edit. The double-byte code page 932 characters that the reports can",
        "// hold (from the character table and the report texts), by code, each",
        "// with its Unicode code point.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace zt8::cp932 {",
        "",
        "struct Pair {",
        "  std::uint16_t code;       // lead byte << 8 | trail byte",
        "  std::uint16_t codePoint;  // Basic Multilingual Plane",
        "};",
        "",
        "// Sorted by code.",
        "inline constexpr Pair Table[] = {",
    ]
    for code in sorted(characters):
        text = characters[code]
        assert len(text) == 1 and ord(text) <= 0xFFFF, (hex(code), text)
        lines.append(f"    {{0x{code:04X}, 0x{ord(text):04X}}},  // {text}")
    lines += ["};", "", "}  // namespace zt8::cp932"]
    return "\n".join(lines) + "\n"


def main():
    table = render(needed_characters())
    if sys.argv[1:] == ["--check"]:
        try:
            with open(OUTPUT, encoding="utf-8") as f:
                committed = f.read()
        except FileNotFoundError:
            committed = ""
        if committed != table:
            print(f"{os.path.relpath(OUTPUT, ROOT)} is out of date: "
                  "run generators/gen_utf8_table.py", file=sys.stderr)
            return 1
        return 0
    if sys.argv[1:]:
        print(__doc__, file=sys.stderr)
        return 2
    with open(OUTPUT, "w", encoding="utf-8", newline="\n") as f:
        f.write(table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
