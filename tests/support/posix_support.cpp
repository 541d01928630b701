// The parts of the test helpers that use POSIX calls.
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/test_support.h"

namespace zt8::test {

namespace {

// Converts with the system's iconv, refusing anything it cannot convert.
std::string Iconv(const char* to, const char* from, std::string_view text) {
  // iconv_open takes the target encoding first and signals failure with -1 cast to a descriptor,
  // not with null.
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("iconv has no CP932");
  }
  // iconv moves a pointer to non-const char forward, so it gets a copy.
  std::string input(text);
  std::string out(input.size() * 3 + 16, '\0');
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* next = out.data();
  std::size_t outLeft = out.size();
  // The result is kept while the descriptor is closed, so the throw below does not leak it.
  const std::size_t result = ::iconv(cd, &in, &inLeft, &next, &outLeft);
  ::iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) {
    throw std::runtime_error(std::string("not convertible to ") + to + ": " +
                             input);
  }
  // iconv lowers outLeft by the bytes it writes: 3 input bytes give a 25-byte buffer, and 2
  // written leave 23, so out shrinks to 2.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::string Cp932(std::string_view utf8) {
  return Iconv("CP932", "UTF-8", utf8);
}

std::string Utf8FromCp932(std::string_view sjis) {
  return Iconv("UTF-8", "CP932", sjis);
}

bool SystemTakesAsUtf8(std::string_view bytes) {
  try {
    Iconv("UTF-32LE", "UTF-8", bytes);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

bool RunningAsRoot() { return ::geteuid() == 0; }

}  // namespace zt8::test
