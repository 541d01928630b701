// Text conversions at the edge of the Windows API. The core keeps its texts
// as Shift-JIS (code page 932) bytes and its paths as UTF-8; the wide ("W")
// functions of Windows take UTF-16, whatever the system's ANSI code page is.
#pragma once

#include <string>
#include <string_view>

namespace zt8 {

// Shift-JIS (code page 932) bytes to UTF-16.
std::wstring ShiftJisToWide(std::string_view text);

// UTF-8 to UTF-16. False when `text` is not valid UTF-8.
bool Utf8ToWide(std::string_view text, std::wstring& wide);

// UTF-16 to UTF-8. False when `wide` holds an unpaired surrogate.
bool WideToUtf8(std::wstring_view wide, std::string& text);

}  // namespace zt8
