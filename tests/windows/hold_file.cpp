// zt8-hold-file PATH SECONDS: opens the file PATH (creating it when it is
// missing), sharing everything with everyone, writes "held" and a line feed
// to standard output once it holds it, and keeps it open for SECONDS
// seconds before it ends. The end-to-end test under Wine gives it a file
// named as the program's temporary files are, to show that a run leaves
// alone a file some live process holds. Exit status 0 after holding it, 1
// when it cannot be opened, 2 for a usage error.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const int seconds = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  if (seconds <= 0) return 2;
  const HANDLE file =
      ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &written,
              nullptr);
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  ::CloseHandle(file);
  return 0;
}
