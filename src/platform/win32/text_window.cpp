#include "platform/win32/text_window.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace zt8 {
namespace {

constexpr int kTextId = 100;
constexpr int kCopyId = 101;

// What the dialog shows and the font it shows it in.
struct TextWindowState {
  std::wstring_view caption;
  std::wstring text;  // lines ending in CR LF, as the edit control takes them
  HFONT font = nullptr;
  int lineHeight = 16;
};

// The work area of the screen `window` is on (the taskbar left out).
RECT WorkAreaOf(HWND window) {
  MONITORINFO info;
  info.cbSize = sizeof info;
  const HMONITOR monitor =
      ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  if (monitor != nullptr && ::GetMonitorInfoW(monitor, &info)) {
    return info.rcWork;
  }
  RECT area{0, 0, 800, 600};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// The text with each line feed made CR LF.
std::wstring WithCrLf(std::wstring_view text) {
  std::wstring lines;
  lines.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) lines += L'\r';
    lines += text[i];
  }
  return lines;
}

// Places the text above and the two buttons in the bottom right corner.
void Layout(HWND dialog, const TextWindowState& state) {
  RECT client;
  ::GetClientRect(dialog, &client);
  const int margin = state.lineHeight / 2 + 2;
  const int buttonHeight = state.lineHeight * 7 / 4;
  const int buttonWidth = state.lineHeight * 6;
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const int buttonTop = height - margin - buttonHeight;
  ::MoveWindow(::GetDlgItem(dialog, kTextId), margin, margin,
               std::max(0, width - 2 * margin),
               std::max(0, buttonTop - 2 * margin), TRUE);
  ::MoveWindow(::GetDlgItem(dialog, IDOK), width - margin - buttonWidth,
               buttonTop, buttonWidth, buttonHeight, TRUE);
  ::MoveWindow(::GetDlgItem(dialog, kCopyId),
               width - 2 * (margin + buttonWidth), buttonTop, buttonWidth,
               buttonHeight, TRUE);
}

// The text onto the clipboard as Unicode text.
void CopyText(HWND dialog, const std::wstring& text) {
  if (!::OpenClipboard(dialog)) return;
  ::EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = ::GlobalLock(memory)) {
      std::memcpy(target, text.c_str(), bytes);
      ::GlobalUnlock(memory);
      // The clipboard owns the memory once it has taken it.
      if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        ::GlobalFree(memory);
      }
    } else {
      ::GlobalFree(memory);
    }
  }
  ::CloseClipboard();
}

HWND Control(HWND dialog, const wchar_t* type, const wchar_t* text, DWORD style,
             DWORD extended, int id, HFONT font) {
  const HWND control = ::CreateWindowExW(
      extended, type, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 0,
      0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      ::GetModuleHandleW(nullptr), nullptr);
  if (control != nullptr && font != nullptr) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return control;
}

// The size the text asks for, in pixels of the client area: its widest
// line and all its lines, with the margins and the buttons.
SIZE WantedClientSize(HWND dialog, const TextWindowState& state) {
  SIZE wanted{0, 0};
  const HDC dc = ::GetDC(dialog);
  const HGDIOBJ old =
      state.font != nullptr ? ::SelectObject(dc, state.font) : nullptr;
  int lines = 0;
  std::wstring_view rest = state.text;
  while (!rest.empty()) {
    const std::size_t end = rest.find(L'\n');
    std::wstring_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    SIZE extent{0, 0};
    if (!line.empty() &&
        ::GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()),
                                &extent)) {
      wanted.cx = std::max(wanted.cx, extent.cx);
    }
    ++lines;
    rest = end == std::wstring_view::npos ? std::wstring_view()
                                          : rest.substr(end + 1);
  }
  if (old != nullptr) ::SelectObject(dc, old);
  ::ReleaseDC(dialog, dc);
  const int margin = state.lineHeight / 2 + 2;
  const int scrollbar = ::GetSystemMetrics(SM_CXVSCROLL);
  wanted.cx += 4 * margin + scrollbar + 2 * state.lineHeight;
  wanted.cy = (lines + 1) * state.lineHeight + 4 * margin +
              state.lineHeight * 7 / 4 + ::GetSystemMetrics(SM_CYHSCROLL);
  return wanted;
}

// Sizes the window to its text within the work area and centres it there.
void PlaceWindow(HWND dialog, const TextWindowState& state) {
  const RECT area = WorkAreaOf(dialog);
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  const SIZE wanted = WantedClientSize(dialog, state);
  RECT frame{0, 0, std::max<LONG>(wanted.cx, state.lineHeight * 24), wanted.cy};
  ::AdjustWindowRectEx(
      &frame, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
      static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  const int width = std::min<int>(frame.right - frame.left, areaWidth * 9 / 10);
  const int height = std::min<int>(frame.bottom - frame.top, areaHeight);
  ::SetWindowPos(dialog, nullptr, area.left + (areaWidth - width) / 2,
                 area.top + (areaHeight - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK TextWindowProc(HWND dialog, UINT message, WPARAM wParam,
                                LPARAM lParam) {
  auto* state = reinterpret_cast<TextWindowState*>(
      ::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<TextWindowState*>(lParam);
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ::SetWindowTextW(dialog, std::wstring(state->caption).c_str());
      const HWND text =
          Control(dialog, L"EDIT", L"",
                  WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                      ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                  WS_EX_CLIENTEDGE, kTextId, state->font);
      ::SendMessageW(text, EM_SETLIMITTEXT, 0, 0);
      ::SetWindowTextW(text, state->text.c_str());
      Control(dialog, L"BUTTON", L"\u30B3\u30D4\u30FC(&C)",  // コピー
              BS_PUSHBUTTON, 0, kCopyId, state->font);
      const HWND ok = Control(dialog, L"BUTTON", L"OK", BS_DEFPUSHBUTTON, 0,
                              IDOK, state->font);
      PlaceWindow(dialog, *state);
      Layout(dialog, *state);
      ::SetFocus(ok);
      return FALSE;  // the focus is set
    }
    case WM_SIZE:
      if (state != nullptr) Layout(dialog, *state);
      return TRUE;
    case WM_GETMINMAXINFO: {
      // Never taller than the work area, however it is resized.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      const RECT area = WorkAreaOf(dialog);
      limits->ptMaxTrackSize.y = area.bottom - area.top;
      limits->ptMinTrackSize.x = 320;
      limits->ptMinTrackSize.y = 200;
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:  // Escape, and the close box
          ::EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        case kCopyId:
          if (state != nullptr) CopyText(dialog, state->text);
          return TRUE;
      }
      break;
    case WM_CLOSE:
      ::EndDialog(dialog, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

// A dialog template with no controls (they are made when it opens): the
// style, then no menu, the dialog class and an empty title.
struct alignas(4) EmptyDialog {
  DLGTEMPLATE dialog;
  WORD menu = 0;
  WORD windowClass = 0;
  WORD title = 0;
};

}  // namespace

bool IsLongText(std::string_view text) {
  return text.size() > kShortTextBytes ||
         static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >
             kShortTextLines;
}

void ShowTextWindow(std::wstring_view caption, std::wstring_view text) {
  TextWindowState state;
  state.caption = caption;
  state.text = WithCrLf(text);
  // The font message boxes are drawn in.
  NONCLIENTMETRICSW metrics;
  metrics.cbSize = sizeof metrics;
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics,
                              0)) {
    state.font = ::CreateFontIndirectW(&metrics.lfMessageFont);
  }
  if (state.font != nullptr) {
    const HDC dc = ::GetDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, state.font);
    TEXTMETRICW measures;
    if (::GetTextMetricsW(dc, &measures)) {
      state.lineHeight = measures.tmHeight + measures.tmExternalLeading;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
  }
  EmptyDialog layout{};
  layout.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                        WS_MAXIMIZEBOX | DS_MODALFRAME | DS_CENTER;
  layout.dialog.cx = 200;
  layout.dialog.cy = 100;
  ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &layout.dialog,
                            nullptr, TextWindowProc,
                            reinterpret_cast<LPARAM>(&state));
  if (state.font != nullptr) ::DeleteObject(state.font);
}

}  // namespace zt8
