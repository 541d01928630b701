// The parts of the test helpers that use POSIX calls.
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/test_support.h"

namespace zt8::test {

std::string Cp932(std::string_view utf8) {
  iconv_t cd = ::iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("iconv has no CP932");
  }
  std::string input(utf8);
  std::string out(input.size() * 2 + 16, '\0');
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* next = out.data();
  std::size_t outLeft = out.size();
  const std::size_t result = ::iconv(cd, &in, &inLeft, &next, &outLeft);
  ::iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) {
    throw std::runtime_error("not convertible to CP932: " + input);
  }
  out.resize(out.size() - outLeft);
  return out;
}

bool RunningAsRoot() { return ::geteuid() == 0; }

}  // namespace zt8::test
