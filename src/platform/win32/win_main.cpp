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

#include "app/messages.h"
#include "io/message.h"
#include "platform/native_file_system.h"
#include "platform/win32/console_control.h"
#include "platform/win32/wide_arguments.h"
#include "platform/win32/win32_user_interface.h"

namespace {

struct LocalFreeDeleter {
  void operator()(LPWSTR* p) const { ::LocalFree(p); }
};

// The arguments after the program's name, as CommandLineToArgvW splits the
// command line (quotes group, as Explorer quotes a dropped path).
std::vector<std::wstring> Arguments() {
  int argc = 0;
  std::unique_ptr<LPWSTR[], LocalFreeDeleter> argv(
      ::CommandLineToArgvW(::GetCommandLineW(), &argc));
  std::vector<std::wstring> args;
  if (argv == nullptr) {
    return args;  // no arguments to be had: ask with the dialog
  }
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
  }
  return args;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Made before it can be needed: the handler only writes it.
  static const std::string interrupted =
      zt8::LineOf(zt8::messages::kInterrupted);
  if (!zt8::EndOnConsoleControl(interrupted)) return 1;
  const std::vector<std::wstring> args = Arguments();
  zt8::NativeFileSystem files;
  zt8::Win32UserInterface user;
  return zt8::RunWideProgram(files, user, args);
}
