#include "report/utf8.h"

#include <cstdint>
#include <cstring>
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

constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsTrailByte(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// What a byte is where a character starts.
enum class ByteKind : std::uint8_t { Ascii, Katakana, Lead, Other };
struct ByteKindTable {
  ByteKind kinds[256];
};
constexpr ByteKindTable KindsOfBytes() {
  ByteKindTable table{};
  for (unsigned b = 0; b < 256; ++b) {
    table.kinds[b] = b < 0x80                 ? ByteKind::Ascii
                     : b >= 0xA1 && b <= 0xDF ? ByteKind::Katakana
                     : IsLeadByte(static_cast<unsigned char>(b))
                         ? ByteKind::Lead
                         : ByteKind::Other;
  }
  return table;
}
constexpr ByteKindTable ByteKinds = KindsOfBytes();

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

// The same, as the UTF-8 bytes of each character: a character is then one
// copy of three bytes instead of a code point taken apart.
struct Utf8Of {
  char bytes[3];
  std::uint8_t length;
};
struct SpreadUtf8Table {
  Utf8Of chars[60 * TrailCount];
};

constexpr SpreadUtf8Table SpreadUtf8() {
  SpreadUtf8Table spread{};
  for (std::size_t i = 0; i < 60 * TrailCount; ++i) {
    const char32_t codePoint = ByLeadAndTrail.codePoints[i] != 0
                                   ? ByLeadAndTrail.codePoints[i]
                                   : Replacement;
    Utf8Of& utf8 = spread.chars[i];
    if (codePoint < 0x800) {
      utf8.bytes[0] = static_cast<char>(0xC0 | codePoint >> 6);
      utf8.bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
      utf8.length = 2;
    } else {
      utf8.bytes[0] = static_cast<char>(0xE0 | codePoint >> 12);
      utf8.bytes[1] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
      utf8.bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
      utf8.length = 3;
    }
  }
  return spread;
}
constexpr SpreadUtf8Table ByLeadAndTrailUtf8 = SpreadUtf8();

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
  const auto* bytes = reinterpret_cast<const unsigned char*>(sjis.data());
  const std::size_t size = sjis.size();
  std::size_t i = 0;
  while (i < size) {
    const unsigned char b = bytes[i];
    switch (ByteKinds.kinds[b]) {
      case ByteKind::Ascii:
        *next++ = static_cast<char>(b);
        ++i;
        continue;
      case ByteKind::Lead:
        if (i + 1 < size && IsTrailByte(bytes[i + 1])) {
          const Utf8Of& utf8 =
              ByLeadAndTrailUtf8
                  .chars[LeadIndex(b) * TrailCount + (bytes[i + 1] - 0x40)];
          std::memcpy(next, utf8.bytes, 3);  // all three, then counted
          next += utf8.length;
          i += 2;
          continue;
        }
        break;
      case ByteKind::Katakana:
        next = PutCodePoint(0xFF61 + (b - 0xA1), next);
        ++i;
        continue;
      case ByteKind::Other:
        break;
    }
    next = PutCodePoint(Replacement, next);
    ++i;
  }
  return next;
}

namespace {

// The length of the well-formed UTF-8 character at the start of `text`
// (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF), or,
// when none starts there, the negated length of the longest start of one
// (at least 1 byte): what one U+FFFD stands for, as the Unicode standard
// and the web's decoders replace an ill-formed sequence.
int CharacterLength(std::string_view text) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size() || byte(i) < low || byte(i) > high) {
      return -static_cast<int>(i);
    }
    low = 0x80;
    high = 0xBF;
  }
  return static_cast<int>(length);
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const int length = CharacterLength(text);
    if (length < 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      text.remove_prefix(static_cast<std::size_t>(-length));
    } else {
      out.append(text.substr(0, static_cast<std::size_t>(length)));
      text.remove_prefix(static_cast<std::size_t>(length));
    }
  }
  return out;
}

}  // namespace zt8
