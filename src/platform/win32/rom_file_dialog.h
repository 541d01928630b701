// The open-file dialog that asks for the ROM file.
#pragma once

// <windows.h> comes first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <string_view>

namespace zt8 {

// Characters in the dialog's path buffer, its terminator included.
inline constexpr DWORD kRomPathCapacity = 260;

// The dialog's file types: pairs of a description and its patterns, each
// NUL-terminated, the list ended by one more NUL.
std::wstring_view RomFileFilter();

// Fills a zero-filled dialog record: the file types (the first one chosen),
// the path buffer (its text is the initial file name, shown selected), and
// only the flags that insist on an existing file and folder. Everything else
// stays zero: no owner window, no initial folder, the default title.
void PrepareRomFileDialog(OPENFILENAMEW& record, wchar_t* path, DWORD capacity);

}  // namespace zt8
