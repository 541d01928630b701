// zt8dump.exe [ROM]: writes MonsterData.txt and ItemData.txt into the
// current directory. Without an argument it asks for the ROM file with the
// open-file dialog; a ROM dropped on the program's icon arrives as the
// argument and skips the dialog.
// <windows.h> comes first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <memory>
#include <optional>
#include <string>

#include "app/run_sequence.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace {

struct LocalFreeDeleter {
  void operator()(LPWSTR* p) const { ::LocalFree(p); }
};

// The arguments after the program's name, as CommandLineToArgvW splits the
// command line (quotes group, as Explorer quotes a dropped path).
bool Arguments(std::unique_ptr<LPWSTR[], LocalFreeDeleter>& argv, int& argc) {
  argc = 0;
  argv.reset(::CommandLineToArgvW(::GetCommandLineW(), &argc));
  return argv != nullptr;
}

bool IsHelp(const std::wstring& arg) {
  return arg == L"-h" || arg == L"--help" || arg == L"/?";
}

void ShowUsage() {
  ::MessageBoxW(nullptr,
                L"usage: zt8dump.exe [ROM]\n"
                L"Writes MonsterData.txt and ItemData.txt into the current "
                L"directory.",
                L"zt8dump", MB_OK);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::unique_ptr<LPWSTR[], LocalFreeDeleter> argv;
  int argc = 0;
  if (!Arguments(argv, argc)) {
    argc = 1;  // no arguments to be had: ask with the dialog
  }
  if (argc > 2 || (argc == 2 && IsHelp(argv[1]))) {
    ShowUsage();
    return argc > 2 ? 2 : 0;
  }
  std::optional<std::string> romPath;
  if (argc == 2) {
    std::string path;
    // A name that is not valid UTF-16 cannot be opened; it goes on as an
    // empty path and is refused with the open-failure message.
    if (!zt8::WideToUtf8(argv[1], path)) {
      path.clear();
    }
    romPath = std::move(path);
  }
  argv.reset();
  const bool fromArgument = romPath.has_value();
  zt8::Win32Platform platform(std::move(romPath));
  const bool finished = zt8::RunSequence(platform);
  // Started without an argument the run ends with 0 whatever happened; a
  // path on the command line gets an exit status that scripts can test.
  if (!fromArgument) {
    return 0;
  }
  return finished ? 0 : 1;
}
