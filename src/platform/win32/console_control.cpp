#include "platform/win32/console_control.h"

#include <windows.h>

#include <cwchar>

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

const wchar_t* interruptLine = nullptr;
DWORD interruptLineSize = 0;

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
  const HANDLE console = OpenConsole();
  if (console != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    ::WriteConsoleW(console, interruptLine, interruptLineSize, &written,
                    nullptr);
    ::CloseHandle(console);
  }
  ::ExitProcess(status);
}

}  // namespace

bool EndOnConsoleControl(std::wstring_view line) {
  interruptLine = line.data();
  interruptLineSize = static_cast<DWORD>(line.size());
  return ::SetConsoleCtrlHandler(EndRun, TRUE) != 0;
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
