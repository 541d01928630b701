// The names this tool gives its temporary files: a leading dot, the name of
// the file each is made for, ".zt8dump-" and 16 lowercase hexadecimal
// digits, as in ".MonsterData.txt.zt8dump-0123456789abcdef". A run that
// claims a folder removes the files of this form there that no live
// process holds: those a killed run left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zt8 {

inline constexpr std::string_view kTemporaryNameMark = ".zt8dump-";
inline constexpr std::size_t kTemporaryNameDigits = 16;

// The temporary name for the file `name` (a plain file name). The digits
// are mixed from `seed`, which should differ between runs and calls (the
// time, the process, a counter); they need only make a clash unlikely, as
// the file is created only where no file has its name.
inline std::string TemporaryNameFor(std::string_view name, std::uint64_t seed) {
  // splitmix64's finaliser
  std::uint64_t x = seed;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  std::string result;
  result.reserve(1 + name.size() + kTemporaryNameMark.size() +
                 kTemporaryNameDigits);
  result += '.';
  result += name;
  result += kTemporaryNameMark;
  for (std::size_t i = 0; i < kTemporaryNameDigits; ++i, x >>= 4) {
    result += "0123456789abcdef"[x & 15];
  }
  return result;
}

// True for a name of that form (a plain file name, not a path).
inline bool IsTemporaryName(std::string_view name) {
  const std::size_t mark = kTemporaryNameMark.size();
  if (name.size() < 2 + mark + kTemporaryNameDigits || name[0] != '.') {
    return false;
  }
  const std::string_view tail =
      name.substr(name.size() - mark - kTemporaryNameDigits);
  if (tail.substr(0, mark) != kTemporaryNameMark) return false;
  for (const char c : tail.substr(mark)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace zt8
