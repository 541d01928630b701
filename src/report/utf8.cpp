#include "report/utf8.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "report/cp932_table.h"

namespace zt8 {
namespace {

constexpr bool SortedByCode() {
  for (std::size_t i = 1; i < std::size(cp932::Table); ++i) {
    if (cp932::Table[i - 1].code >= cp932::Table[i].code) return false;
  }
  return true;
}
static_assert(SortedByCode(), "the table is searched by code");

constexpr char32_t Replacement = 0xFFFD;

bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsTrailByte(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

void AppendUtf8(char32_t codePoint, std::string& out) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | codePoint >> 6);
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {  // the table holds code points of the Basic Multilingual Plane
    out += static_cast<char>(0xE0 | codePoint >> 12);
    out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

char32_t LookUp(std::uint16_t code) {
  const auto* end = std::end(cp932::Table);
  const auto* found = std::lower_bound(
      std::begin(cp932::Table), end, code,
      [](const cp932::Pair& pair, std::uint16_t c) { return pair.code < c; });
  return found != end && found->code == code ? found->codePoint : Replacement;
}

}  // namespace

std::string ShiftJisToUtf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() + sjis.size() / 2);
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      AppendUtf8(0xFF61 + (b - 0xA1), out);
    } else if (IsLeadByte(b) && i + 1 < sjis.size() &&
               IsTrailByte(static_cast<unsigned char>(sjis[i + 1]))) {
      const auto trail = static_cast<unsigned char>(sjis[++i]);
      AppendUtf8(LookUp(static_cast<std::uint16_t>(b << 8 | trail)), out);
    } else {
      AppendUtf8(Replacement, out);
    }
  }
  return out;
}

}  // namespace zt8
