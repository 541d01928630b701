// The game's one-byte character set, as Shift-JIS text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zt8 {

// One entry of the character table: at most four bytes of Shift-JIS text.
struct CharText {
  std::array<char, 5> bytes;  // NUL-terminated
  std::uint8_t length;        // 0, 2 or 4
};

extern const std::array<CharText, 256> CharTable;

// The text of one code byte: 2 bytes for a character, 4 for a "[XX]"
// placeholder, none for the terminator.
inline std::string_view DecodeChar(std::uint8_t code) {
  const CharText& entry = CharTable[code];
  return {entry.bytes.data(), entry.length};
}

}  // namespace zt8
