#include "platform/win32/console_control.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/win32/wide_text.h"

namespace zt8 {
namespace {

// The longest path the wide API takes, with its terminator.
constexpr std::size_t kWidePathLimit = 32768;

struct TemporarySlot {
  bool used = false;
  wchar_t path[kWidePathLimit] = {};
};
TemporarySlot temporaries[4];

// Held by every step and, never to be released, by the handler.
SRWLOCK steps = SRWLOCK_INIT;

std::string_view interruptLine;
std::wstring* interruptWideLine = nullptr;

// The console the process is attached to; otherwise its parent's, which a
// program of the GUI subsystem only attaches to when it has something to
// print there.
HANDLE OpenConsole() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const HANDLE console = ::CreateFileW(
        L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) return console;
    if (attempt == 0 && !::AttachConsole(ATTACH_PARENT_PROCESS)) break;
  }
  return INVALID_HANDLE_VALUE;
}

BOOL WINAPI EndRun(DWORD event) {
  UINT status = 0;
  switch (event) {
    case CTRL_C_EVENT:
      status = kCtrlCStatus;
      break;
    case CTRL_BREAK_EVENT:
      status = kCtrlBreakStatus;
      break;
    case CTRL_CLOSE_EVENT:
      status = kCloseStatus;
      break;
    default:
      return FALSE;  // the next handler, or the system's
  }
  ::AcquireSRWLockExclusive(&steps);
  for (TemporarySlot& slot : temporaries) {
    if (slot.used) ::DeleteFileW(slot.path);
  }
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (IsRedirection(error)) {
    std::string_view rest = interruptLine;
    DWORD written = 0;
    while (!rest.empty() &&
           ::WriteFile(error, rest.data(), static_cast<DWORD>(rest.size()),
                       &written, nullptr) &&
           written != 0) {
      rest.remove_prefix(std::min<std::size_t>(written, rest.size()));
    }
  } else if (const HANDLE console = OpenConsole();
             console != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    ::WriteConsoleW(console, interruptWideLine->data(),
                    static_cast<DWORD>(interruptWideLine->size()), &written,
                    nullptr);
    ::CloseHandle(console);
  }
  ::ExitProcess(status);
}

}  // namespace

bool EndOnConsoleControl(std::string_view line) {
  // Made before it can be needed: the handler only writes it.
  static std::wstring wide;
  if (!Utf8ToWide(line, wide)) return false;
  interruptLine = line;
  interruptWideLine = &wide;
  return ::SetConsoleCtrlHandler(EndRun, TRUE) != 0;
}

bool IsRedirection(void* handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) != FILE_TYPE_UNKNOWN &&
         !::GetConsoleMode(handle, &mode);
}

TemporaryStep::TemporaryStep() { ::AcquireSRWLockExclusive(&steps); }

TemporaryStep::~TemporaryStep() { ::ReleaseSRWLockExclusive(&steps); }

void TemporaryStep::Note(const std::wstring& path) {
  if (path.size() >= kWidePathLimit) return;
  for (TemporarySlot& slot : temporaries) {
    if (slot.used) continue;
    std::wmemcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used = true;
    return;
  }
}

void TemporaryStep::Forget(const std::wstring& path) {
  for (TemporarySlot& slot : temporaries) {
    if (slot.used && path == slot.path) {
      slot.used = false;
      return;
    }
  }
}

}  // namespace zt8
