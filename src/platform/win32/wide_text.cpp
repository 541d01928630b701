#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>

namespace zt8 {
namespace {

constexpr UINT kShiftJisCodePage = 932;

// MultiByteToWideChar over the whole of `text`: first the length, then the
// conversion itself. The API counts in int, so longer texts are refused.
bool ToWide(UINT codePage, DWORD flags, std::string_view text,
            std::wstring& wide) {
  wide.clear();
  if (text.empty()) {
    return true;
  }
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  const int length = static_cast<int>(text.size());
  const int needed =
      ::MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
  if (needed <= 0) {
    return false;
  }
  wide.resize(static_cast<std::size_t>(needed));
  return ::MultiByteToWideChar(codePage, flags, text.data(), length,
                               wide.data(), needed) == needed;
}

}  // namespace

std::wstring ShiftJisToWide(std::string_view text) {
  std::wstring wide;
  // Without MB_ERR_INVALID_CHARS a stray byte becomes a default character
  // instead of losing the whole message.
  if (!ToWide(kShiftJisCodePage, 0, text, wide)) {
    wide.clear();
  }
  return wide;
}

bool Utf8ToWide(std::string_view text, std::wstring& wide) {
  return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text, wide);
}

bool WideToUtf8(std::wstring_view wide, std::string& text) {
  text.clear();
  if (wide.empty()) {
    return true;
  }
  if (wide.size() > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  const int length = static_cast<int>(wide.size());
  const int needed =
      ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length,
                            nullptr, 0, nullptr, nullptr);
  if (needed <= 0) {
    return false;
  }
  text.resize(static_cast<std::size_t>(needed));
  if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length,
                            text.data(), needed, nullptr, nullptr) != needed) {
    text.clear();
    return false;
  }
  return true;
}

}  // namespace zt8
