// The parts of the test helpers that use Windows calls.
#include <windows.h>

#include <climits>
#include <stdexcept>

#include "support/test_support.h"

namespace zt8::test {

std::string Cp932(std::string_view utf8) {
  // Through UTF-16 with the system's own converters, refusing anything that
  // has no code page 932 form.
  if (utf8.size() > static_cast<std::size_t>(INT_MAX) / 2) {
    throw std::runtime_error("text too long");
  }
  const int length = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');
  const int wideLength = ::MultiByteToWideChar(
      CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), length);
  if (length > 0 && wideLength <= 0) {
    throw std::runtime_error("not UTF-8: " + std::string(utf8));
  }
  std::string out(static_cast<std::size_t>(wideLength) * 2 + 16, '\0');
  BOOL lossy = FALSE;
  const int outLength = ::WideCharToMultiByte(
      932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, out.data(),
      static_cast<int>(out.size()), nullptr, &lossy);
  if ((wideLength > 0 && outLength <= 0) || lossy) {
    throw std::runtime_error("not convertible to CP932: " + std::string(utf8));
  }
  out.resize(static_cast<std::size_t>(outLength));
  return out;
}

bool SystemTakesAsUtf8(std::string_view bytes) {
  if (bytes.empty()) return true;
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

std::string Utf8FromCp932(std::string_view sjis) {
  if (sjis.empty()) return {};
  if (sjis.size() > static_cast<std::size_t>(INT_MAX) / 3) {
    throw std::runtime_error("text too long");
  }
  const int length = static_cast<int>(sjis.size());
  std::wstring wide(sjis.size(), L'\0');
  const int wideLength = ::MultiByteToWideChar(
      932, MB_ERR_INVALID_CHARS, sjis.data(), length, wide.data(), length);
  if (wideLength <= 0) throw std::runtime_error("not code page 932");
  std::string out(static_cast<std::size_t>(wideLength) * 3, '\0');
  const int outLength =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, out.data(),
                            static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<std::size_t>(outLength));
  return out;
}

// Windows refuses to write a read-only file to every user, but Wine run by
// the Unix root user lets it through; so try it on a scratch file.
bool RunningAsRoot() {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t probe[MAX_PATH + 1] = {};
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
      ::GetTempFileNameW(folder, L"zt8", 0, probe) == 0) {
    return false;
  }
  bool writable = false;
  if (::SetFileAttributesW(probe, FILE_ATTRIBUTE_READONLY)) {
    HANDLE h = ::CreateFileW(probe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    writable = h != INVALID_HANDLE_VALUE;
    if (writable) ::CloseHandle(h);
    ::SetFileAttributesW(probe, FILE_ATTRIBUTE_NORMAL);
  }
  ::DeleteFileW(probe);
  return writable;
}

}  // namespace zt8::test
