#!/usr/bin/env python3
"""Prints a C++ string literal holding the Shift-JIS (CP932) bytes of a text.

Every byte of a non-ASCII character becomes \\x escapes; the literal is split where an ASCII hex
digit would otherwise extend an escape. Usage: sjis_literal.py TEXT...
"""
import sys


def literal(text: str) -> str:
    out = '"'
    escaped = False
    for c in text:
        encoded = c.encode("cp932")
        if len(encoded) > 1 or encoded[0] >= 0x80:
            out += "".join("\\x%02X" % b for b in encoded)
            escaped = True
            continue
        if escaped and c in "0123456789abcdefABCDEF":
            out += '" "'
        escaped = False
        out += {"\n": "\\n", '"': '\\"', "\\": "\\\\"}.get(c, c)
    return out + '"'


if __name__ == "__main__":
    for arg in sys.argv[1:]:
        print(f"{literal(arg)}  // {arg!r}")
