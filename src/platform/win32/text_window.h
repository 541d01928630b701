// The window a long text is shown in: resizable, never taller than the work
// area of its screen, the text read-only, scrollable and selectable, with a
// button that copies it and OK. Escape and Enter close it. It is a dialog
// (the class a message box has), so that it is found and answered as a box
// is.
#pragma once

#include <string_view>

namespace zt8 {

// True when `text` (UTF-8) is longer than a short message box shows well:
// more than kShortTextLines lines, or more than kShortTextBytes bytes.
inline constexpr std::size_t kShortTextLines = 15;
inline constexpr std::size_t kShortTextBytes = 1200;
bool IsLongText(std::string_view text);

// Shows `text` (lines ending in a line feed) under `caption`, and returns
// once the window is closed.
void ShowTextWindow(std::wstring_view caption, std::wstring_view text);

}  // namespace zt8
