// zt8-box-text CAPTION OUTPUT [SECONDS]: waits for a message box captioned
// CAPTION (at most SECONDS, 20 by default), writes its text as UTF-8 into
// the file OUTPUT, and presses its OK button. On standard output it prints
// the box's window rectangle and the work area of its screen, as
// "window LEFT TOP RIGHT BOTTOM" and "work LEFT TOP RIGHT BOTTOM". Run in the
// Wine prefix of the program whose box it reads: the end-to-end test compares
// what a box says with what the Linux program prints. Exit status 0 when the
// box was read, 1 when none appeared, 2 for a usage error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

struct Search {
  const wchar_t* caption;
  HWND found = nullptr;
};

// A message box is a dialog (class #32770) with the caption it was given.
BOOL CALLBACK FindBox(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  wchar_t name[256] = {};
  wchar_t type[32] = {};
  if (::IsWindowVisible(window) && ::GetClassNameW(window, type, 32) > 0 &&
      std::wcscmp(type, L"#32770") == 0 &&
      ::GetWindowTextW(window, name, 256) >= 0 &&
      std::wcscmp(name, search->caption) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The box's text is its one static control with a text (the icon's has
// none); its control id differs between systems. The program's window for
// long texts holds it in an edit control instead, its lines ending in CR LF,
// which are read back as line feeds.
BOOL CALLBACK FindText(HWND control, LPARAM data) {
  auto* text = reinterpret_cast<std::wstring*>(data);
  wchar_t type[32] = {};
  if (::GetClassNameW(control, type, 32) == 0) return TRUE;
  const bool edit = _wcsicmp(type, L"Edit") == 0;
  if (!edit && _wcsicmp(type, L"Static") != 0) return TRUE;
  // GetWindowText reads another program's control's text only for a
  // static one; an edit control is asked with the message, which the system
  // carries across.
  const int length =
      edit ? static_cast<int>(::SendMessageW(control, WM_GETTEXTLENGTH, 0, 0))
           : ::GetWindowTextLengthW(control);
  if (length <= 0) return TRUE;
  std::wstring value(static_cast<std::size_t>(length) + 1, L'\0');
  value.resize(static_cast<std::size_t>(
      edit ? ::SendMessageW(control, WM_GETTEXT, length + 1,
                            reinterpret_cast<LPARAM>(value.data()))
           : ::GetWindowTextW(control, value.data(), length + 1)));
  if (edit) {
    std::wstring lines;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == L'\r' && i + 1 < value.size() && value[i + 1] == L'\n') {
        continue;
      }
      lines += value[i];
    }
    value = lines;
  }
  *text = value;
  return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3 || argc > 4) {
    std::fputs("usage: zt8-box-text CAPTION OUTPUT [SECONDS]\n", stderr);
    return 2;
  }
  const int seconds = argc == 4 ? std::wcstol(argv[3], nullptr, 10) : 20;
  Search search{argv[1]};
  for (int tries = 0; tries < seconds * 10 && search.found == nullptr;
       ++tries) {
    ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) ::Sleep(100);
  }
  if (search.found == nullptr) {
    std::fputs("zt8-box-text: no such box\n", stderr);
    return 1;
  }
  std::wstring text;
  ::EnumChildWindows(search.found, FindText, reinterpret_cast<LPARAM>(&text));
  std::string utf8;
  if (!text.empty()) {
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                             static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(needed));
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(),
                          static_cast<int>(text.size()), utf8.data(), needed,
                          nullptr, nullptr);
  }
  FILE* out = _wfopen(argv[2], L"wb");
  if (out == nullptr) return 1;
  const bool written =
      std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
  const bool closed = std::fclose(out) == 0;
  RECT window{};
  ::GetWindowRect(search.found, &window);
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  ::GetMonitorInfoW(::MonitorFromWindow(search.found, MONITOR_DEFAULTTONEAREST),
                    &screen);
  std::printf("window %ld %ld %ld %ld\nwork %ld %ld %ld %ld\n", window.left,
              window.top, window.right, window.bottom, screen.rcWork.left,
              screen.rcWork.top, screen.rcWork.right, screen.rcWork.bottom);
  std::fflush(stdout);
  // OK is the box's default button; pressing it ends the box as a user
  // would.
  ::PostMessageW(search.found, WM_COMMAND, IDOK, 0);
  return written && closed ? 0 : 1;
}
