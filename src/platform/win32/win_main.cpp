// zt8dump.exe [OPTIONS] [ROM]: writes the monster and item data of a ROM
// image into the output folder (by default the current one). Without ROM it
// asks for the file with the open-file dialog; a ROM dropped on the
// program's icon arrives as the argument and skips the dialog.
// <windows.h> comes first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <memory>
#include <string>
#include <vector>

#include "app/run_sequence.h"
#include "platform/native_file_system.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_user_interface.h"

namespace {

struct LocalFreeDeleter {
  void operator()(LPWSTR* p) const { ::LocalFree(p); }
};

// The arguments after the program's name as UTF-8, as CommandLineToArgvW
// splits the command line (quotes group, as Explorer quotes a dropped path).
// "/?" asks for the help, as on every Windows program.
std::vector<std::string> Arguments() {
  int argc = 0;
  std::unique_ptr<LPWSTR[], LocalFreeDeleter> argv(
      ::CommandLineToArgvW(::GetCommandLineW(), &argc));
  std::vector<std::string> args;
  if (argv == nullptr) {
    return args;  // no arguments to be had: ask with the dialog
  }
  for (int i = 1; i < argc; ++i) {
    std::string arg;
    // A name that is not valid UTF-16 cannot be opened; it goes on as an
    // empty path and is refused with the open-failure message.
    if (!zt8::WideToUtf8(argv[i], arg)) {
      arg.clear();
    }
    args.push_back(arg == "/?" ? "--help" : arg);
  }
  return args;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::vector<std::string> args = Arguments();
  zt8::NativeFileSystem files;
  zt8::Win32UserInterface user;
  return zt8::RunProgram(files, user, args);
}
