#include "report/utf8.h"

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

// Writes a code point of the Basic Multilingual Plane as UTF-8 at `out`;
// returns the position after it.
char* PutCodePoint(char32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    *out++ = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *out++ = static_cast<char>(0xC0 | codePoint >> 6);
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {  // the table holds code points of the Basic Multilingual Plane
    *out++ = static_cast<char>(0xE0 | codePoint >> 12);
    *out++ = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return out;
}

// The table spread out by lead and trail byte, so that a character is
// found with one index instead of a search: 60 lead bytes (0x81..0x9F,
// 0xE0..0xFC) by 192 trail bytes (0x40..0xFF), 0 where no character is.
constexpr std::size_t LeadIndex(unsigned lead) {
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F;
}
constexpr std::size_t TrailCount = 0x100 - 0x40;

struct SpreadTable {
  std::uint16_t codePoints[60 * TrailCount];
};

constexpr SpreadTable Spread() {
  SpreadTable spread{};
  for (const cp932::Pair& pair : cp932::Table) {
    spread.codePoints[LeadIndex(pair.code >> 8) * TrailCount +
                      ((pair.code & 0xFF) - 0x40)] = pair.codePoint;
  }
  return spread;
}
constexpr SpreadTable ByLeadAndTrail = Spread();

char32_t LookUp(unsigned lead, unsigned trail) {
  const std::uint16_t codePoint =
      ByLeadAndTrail.codePoints[LeadIndex(lead) * TrailCount + (trail - 0x40)];
  return codePoint != 0 ? codePoint : Replacement;
}

}  // namespace

std::string ShiftJisToUtf8(std::string_view sjis) {
  std::string out;
  AppendUtf8(out, sjis);
  return out;
}

void AppendUtf8(std::string& out, std::string_view sjis) {
  const std::size_t start = out.size();
  out.resize(start + 3 * sjis.size());
  char* const first = out.data() + start;
  out.resize(start + static_cast<std::size_t>(PutUtf8(sjis, first) - first));
}

char* PutUtf8(std::string_view sjis, char* next) {
  // Each byte gives at most three bytes of UTF-8 (a half-width katakana, or
  // a replacement); a double-byte character gives three for two.
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (b < 0x80) {
      *next++ = static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      next = PutCodePoint(0xFF61 + (b - 0xA1), next);
    } else if (IsLeadByte(b) && i + 1 < sjis.size() &&
               IsTrailByte(static_cast<unsigned char>(sjis[i + 1]))) {
      const auto trail = static_cast<unsigned char>(sjis[++i]);
      next = PutCodePoint(LookUp(b, trail), next);
    } else {
      next = PutCodePoint(Replacement, next);
    }
  }
  return next;
}

}  // namespace zt8
