// UTF-8 forms of the Shift-JIS (code page 932) texts of the reports, for the
// exports that are read by programs and browsers.
#pragma once

#include <string>
#include <string_view>

namespace zt8 {

// Converts code page 932 text to UTF-8 as the code page's standard mapping
// does: ASCII bytes as they are, half-width katakana (0xA1..0xDF) to
// U+FF61..U+FF9F, and the double-byte characters that the character table
// and the report texts can produce through a table. Anything else (a
// double-byte character outside that set, a lead byte without its trail
// byte, a byte no character starts with) becomes one U+FFFD each, so that
// the result is always valid UTF-8; the reports never hold such bytes.
std::string ShiftJisToUtf8(std::string_view sjis);

// The same, appended to `out`.
void AppendUtf8(std::string& out, std::string_view sjis);

// The same, written at `out`, which has room for 3 * sjis.size() bytes;
// returns the position after the last byte written.
char* PutUtf8(std::string_view sjis, char* out);

// `text` with every byte that does not belong to a well-formed UTF-8
// character replaced by U+FFFD, so that it can stand in a JSON text: a file
// name given in another encoding, say. Valid text is returned as it is.
std::string ValidUtf8(std::string_view text);

}  // namespace zt8
