#!/usr/bin/env python3
"""Writes src/report/cp932_table.h: the double-byte code page 932 characters
that the reports and messages can hold, with their Unicode code points.

The characters are gathered from two kinds of sources, and mapped through
Python's cp932 codec:
  - the Shift-JIS string literals of src/rom (the game's character table in
    char_table.cpp and its fixed texts), decoded. A literal counts as
    Shift-JIS when it is written with escapes only (plain ASCII and \\x..);
    one holding raw non-ASCII text or \\u escapes is UTF-8 and is skipped;
  - the UTF-8 string literals of the files whose texts are converted to
    Shift-JIS when compiled (report/shift_jis.h): the report labels and
    formats (src/report/labels.h), the messages (src/app/messages.h) and the
    field table, whose resistance keys are labels (src/model/fields.h),
    encoded. A character code page 932 has no form for is an error.
Adjacent literals are joined before their bytes are read. Every code in the
table is the one code page 932 encodes its character as, so that the
compile-time converter finds it by code point.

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
# The game's own texts, written as Shift-JIS escapes.
SHIFT_JIS_SOURCES = ["src/rom/*.cpp", "src/rom/*.h"]
# The texts written in UTF-8 and converted to Shift-JIS when compiled.
UTF8_SOURCES = ["src/report/labels.h", "src/app/messages.h", "src/model/fields.h"]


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


def utf8_characters(pieces, where):
    """The double-byte characters of a UTF-8 literal, as {code: text}."""
    data = b"".join(value.encode("utf-8") if kind == "raw"
                    else chr(value).encode("utf-8") if kind == "ucn"
                    else bytes([value])
                    for kind, value in pieces)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        raise SystemExit(f"{where}: a literal is not valid UTF-8: {data!r}")
    found = {}
    for ch in text:
        if ord(ch) < 0x80 or 0xFF61 <= ord(ch) <= 0xFF9F:
            continue  # ASCII and half-width katakana: single bytes
        try:
            encoded = ch.encode("cp932")
        except UnicodeEncodeError:
            raise SystemExit(f"{where}: {ch!r} (U+{ord(ch):04X}) has no code page 932 form")
        found[(encoded[0] << 8) | encoded[1]] = ch
    return found


def read_literals(patterns):
    for pattern in patterns:
        paths = sorted(glob.glob(os.path.join(ROOT, pattern)))
        if not paths:
            raise SystemExit(f"{pattern}: no such source")
        for path in paths:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            where = os.path.relpath(path, ROOT)
            for pieces in literals(text):
                yield where, pieces


def needed_characters():
    characters = {}
    for where, pieces in read_literals(SHIFT_JIS_SOURCES):
        if any(kind != "byte" for kind, _ in pieces):
            continue  # UTF-8 text
        characters.update(double_byte_characters(pieces, where))
    for where, pieces in read_literals(UTF8_SOURCES):
        characters.update(utf8_characters(pieces, where))
    for code, text in characters.items():
        if text.encode("cp932") != bytes([code >> 8, code & 0xFF]):
            raise SystemExit(f"code {code:04X} is {text!r}, which code page 932 encodes "
                             f"as {text.encode('cp932').hex().upper()}: the converter "
                             "would not find it")
    return characters


def render(characters):
    lines = [
        "// Generated by generators/gen_utf8_table.py from Python's cp932 codec; do not",
        "// edit. The double-byte code page 932 characters that the reports and",
        "// messages can hold, by code, each with its Unicode code point: those of",
        "// the Shift-JIS literals of src/rom (the game's character table and fixed",
        "// texts) and of the UTF-8 literals of src/report/labels.h,",
        "// src/app/messages.h and src/model/fields.h (the labels, formats,",
        "// messages and headings). ShiftJisToUtf8 reads it by code; the",
        "// compile-time converter (shift_jis.h) by code point, which is why each",
        "// code is the one code page 932 encodes its character as.",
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
