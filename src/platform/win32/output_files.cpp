// Writing files whole on Windows: a new file under a unique name in the same
// folder, moved over the old one with MoveFileExW once complete.
#include "platform/output_files.h"

#include <windows.h>

#include <string>

#include "platform/native_files.h"
#include "platform/win32/wide_text.h"

namespace zt8 {

std::unique_ptr<File> CreateTemporaryFile(const std::string& path,
                                          std::string& temporaryPath) {
  // The process id and a counter make the name unique among this and other
  // runs; CREATE_NEW (through the loop) refuses a name that exists.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = path + ".tmp-" +
                                  std::to_string(::GetCurrentProcessId()) +
                                  "-" + std::to_string(counter++);
    std::wstring wide;
    if (!Utf8ToWide(candidate, wide)) return nullptr;
    if (::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
      continue;
    }
    std::unique_ptr<File> file = CreateNewFile(candidate);
    if (file) {
      temporaryPath = candidate;
      return file;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return nullptr;
  }
  return nullptr;
}

bool MoveFileOver(const std::string& temporaryPath, const std::string& path) {
  std::wstring from;
  std::wstring to;
  return Utf8ToWide(temporaryPath, from) && Utf8ToWide(path, to) &&
         ::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void RemoveFile(const std::string& path) {
  std::wstring wide;
  if (Utf8ToWide(path, wide)) ::DeleteFileW(wide.c_str());
}

bool IsWritableFolder(const std::string& path) {
  std::wstring wide;
  if (!Utf8ToWide(path, wide)) return false;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  // Whether files can be created there is found out by creating one.
  std::string probe;
  std::unique_ptr<File> file =
      CreateTemporaryFile(path + "\\zt8dump-write-test", probe);
  if (!file) return false;
  file.reset();
  RemoveFile(probe);
  return true;
}

}  // namespace zt8
