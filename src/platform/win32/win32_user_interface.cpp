#include "platform/win32/win32_user_interface.h"

// <windows.h> comes first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <algorithm>
#include <cstring>

#include "platform/win32/console_control.h"
#include "platform/win32/rom_file_dialog.h"
#include "platform/win32/text_window.h"
#include "platform/win32/wide_text.h"

namespace zt8 {
namespace {

// "SFC ROM (*.smc;*.fig)" for "*.smc;*.fig;", then "すべてのFile (*.*)" for
// "*.*". The pattern of the first pair ends with a semicolon. The literal's
// own terminator is the NUL that ends the list.
constexpr wchar_t kFilter[] =
    L"SFC ROM (*.smc;*.fig)\0"
    L"*.smc;*.fig;\0"
    L"\u3059\u3079\u3066\u306E"  // すべての
    L"File (*.*)\0"
    L"*.*\0";
static_assert(kFilter[sizeof kFilter / sizeof kFilter[0] - 2] == L'\0' &&
              kFilter[sizeof kFilter / sizeof kFilter[0] - 1] == L'\0');

}  // namespace

std::wstring_view RomFileFilter() {
  return std::wstring_view(kFilter, sizeof kFilter / sizeof kFilter[0]);
}

void PrepareRomFileDialog(OPENFILENAMEW& record, wchar_t* path,
                          DWORD capacity) {
  // Zero-filled, padding included: every field not set here stays zero.
  std::memset(&record, 0, sizeof record);
  // The size of the record as this program was built: a 64-bit build's
  // record is larger than a 32-bit one's, and the dialog refuses a wrong
  // size.
  record.lStructSize = sizeof record;
  record.lpstrFilter = kFilter;
  record.nFilterIndex = 1;
  record.lpstrFile = path;
  record.nMaxFile = capacity;
  record.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
}

bool Win32UserInterface::ChooseRomFile(std::string& path) {
  wchar_t buffer[kRomPathCapacity] = {};
  std::wstring initial;
  if (Utf8ToWide(path, initial)) {
    initial.copy(buffer, kRomPathCapacity - 1);
  }
  OPENFILENAMEW record;
  PrepareRomFileDialog(record, buffer, kRomPathCapacity);
  // Cancelled and failed (a path too long for the buffer, say) are alike.
  if (!::GetOpenFileNameW(&record)) {
    return false;
  }
  return WideToUtf8(buffer, path) && !path.empty();
}

namespace {

// Writes all of `text` to `handle`, in pieces the API can count.
bool WriteAll(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    DWORD n = 0;
    const DWORD want =
        static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
    if (!::WriteFile(handle, text.data(), want, &n, nullptr) || n == 0) {
      return false;
    }
    text.remove_prefix(n);
  }
  return true;
}

bool WriteToConsole(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD n = 0;
    const DWORD want =
        static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 14));
    if (!::WriteConsoleW(console, text.data(), want, &n, nullptr) || n == 0) {
      return false;
    }
    text.remove_prefix(n);
  }
  return true;
}

// The console of the program that started this one (cmd.exe, PowerShell),
// attached to for this (already attached counts too); invalid when there is
// none.
HANDLE OpenParentConsole() {
  if (!::AttachConsole(ATTACH_PARENT_PROCESS) &&
      ::GetLastError() != ERROR_ACCESS_DENIED) {
    return INVALID_HANDLE_VALUE;
  }
  return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

bool WriteToParentConsole(std::string_view text) {
  const HANDLE console = OpenParentConsole();
  if (console == INVALID_HANDLE_VALUE) return false;
  std::wstring wide;
  if (!Utf8ToWide(text, wide)) wide = L"?";
  WriteToConsole(console, wide);
  ::CloseHandle(console);
  return true;
}

// A short text in a message box, a long one in the text window.
void ShowBox(std::wstring_view caption, const std::wstring& text,
             std::string_view utf8Text, bool error) {
  if (IsLongText(utf8Text)) {
    ShowTextWindow(caption, text);
    return;
  }
  ::MessageBoxW(nullptr, text.c_str(), std::wstring(caption).c_str(),
                MB_OK | (error ? MB_ICONERROR : 0));
}

// True when the standard handle `handle` is open on the file `file`.
bool IsFile(HANDLE handle, const FileIdentity& file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return IsRedirection(handle) && ::GetFileType(handle) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(handle, &info) &&
         FileIdentity{info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 |
                          info.nFileIndexLow} == file;
}

}  // namespace

bool Win32UserInterface::ToStream(std::string_view text, bool error) const {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!IsRedirection(output)) return false;
  const HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
  const bool outputFree = !outputKeptOff_;
  const bool errorsFree = IsRedirection(errors) && !errorsKeptOff_;
  if (error ? errorsFree : outputFree) {
    // A lost write is lost, as on a terminal.
    WriteAll(error ? errors : output, text);
  } else if (error && !IsRedirection(errors) && WriteToParentConsole(text)) {
    // standard error is the console's
  } else if (error ? outputFree : errorsFree) {
    WriteAll(error ? output : errors, text);
  }
  return true;
}

bool Win32UserInterface::KeepOutputOff(const FileIdentity& file) {
  const bool output = IsFile(::GetStdHandle(STD_OUTPUT_HANDLE), file);
  const bool errors = IsFile(::GetStdHandle(STD_ERROR_HANDLE), file);
  outputKeptOff_ = outputKeptOff_ || output;
  errorsKeptOff_ = errorsKeptOff_ || errors;
  return output || errors;
}

void Win32UserInterface::ShowMessage(const Message& message) {
  if (ToStream(LineOf(message), !message.success)) return;
  std::wstring text = ShiftJisToWide(message.text);
  std::string utf8Text(message.utf8Text);
  if (message.success && !writtenFolder_.empty()) {
    std::wstring folder;
    if (Utf8ToWide(writtenFolder_, folder)) {
      // 出力先:
      text += L"\n\n\u51FA\u529B\u5148: " + folder;
      utf8Text += "\n\n" + writtenFolder_;
    }
  }
  ShowBox(ShiftJisToWide(message.caption), text, utf8Text,
          message.icon == MessageIcon::Error);
}

void Win32UserInterface::ShowUsage(std::string_view text, bool error) {
  if (ToStream(text, error)) return;
  std::wstring wide;
  if (!Utf8ToWide(text, wide)) wide = L"zt8dump";
  ShowBox(L"zt8dump", wide, text, error);
}

void Win32UserInterface::NoteWrittenFolder(const std::string& folder) {
  // Shown as Explorer's address bar shows it: without the backslash that
  // ends it, but for a drive's root (C:\).
  writtenFolder_ = folder;
  if (writtenFolder_.size() > 1 && writtenFolder_.back() == '\\' &&
      writtenFolder_[writtenFolder_.size() - 2] != ':') {
    writtenFolder_.pop_back();
  }
}

bool Win32UserInterface::PrintText(std::string_view text) {
  if (IsRedirection(::GetStdHandle(STD_OUTPUT_HANDLE))) {
    return ToStream(text, false);
  }
  // A program of the GUI subsystem gets no console of its own; the one it
  // was started from is attached to.
  return WriteToParentConsole(text);
}

}  // namespace zt8
