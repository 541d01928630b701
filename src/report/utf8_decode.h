// Reading UTF-8: the one decoder of the project, for the texts written in
// the sources (made Shift-JIS when compiled) and for the files users give
// back (edited exports).
#pragma once

#include <cstddef>
#include <string_view>

namespace zt8 {

// Decodes the character at text[at] into `codePoint` and moves `at` past
// it. False, with `at` unchanged, when the bytes there are not well-formed
// UTF-8: a stray continuation byte, a sequence cut short, an overlong form,
// a surrogate or a code point past U+10FFFF.
constexpr bool DecodeUtf8(std::string_view text, std::size_t& at,
                          char32_t& codePoint) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(at);
  std::size_t count = 0;  // continuation bytes
  char32_t value = 0;
  char32_t least = 0;  // the smallest code point of that length
  if (lead < 0x80) {
    codePoint = lead;
    ++at;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1;
    value = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2;
    value = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 3;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    return false;
  }
  for (std::size_t k = 1; k <= count; ++k) {
    if (at + k >= text.size() || (byte(at + k) & 0xC0) != 0x80) return false;
    value = value << 6 | (byte(at + k) & 0x3F);
  }
  if (value < least || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return false;
  }
  codePoint = value;
  at += count + 1;
  return true;
}

// True when all of `text` is well-formed UTF-8.
constexpr bool IsUtf8(std::string_view text) {
  std::size_t at = 0;
  char32_t codePoint = 0;
  while (at < text.size()) {
    if (!DecodeUtf8(text, at, codePoint)) return false;
  }
  return true;
}

}  // namespace zt8
