#include "report/report_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "report/labels.h"

namespace zt8 {
namespace {

namespace sjis = labels::sjis;

// The class mask text is nine double-byte characters.
constexpr bool ClassMarksAreDoubleByte() {
  for (const auto& initial : sjis::ClassInitials) {
    if (initial.size != 2) return false;
  }
  return sjis::NoClass.size == 2;
}
static_assert(ClassMarksAreDoubleByte());

}  // namespace

// The report's format strings use only unsigned conversions: "%-u",
// "%-lu", "%03u" and "%03X", found when the program is compiled (see
// CheckedFormat) and applied here by printf's rules, which costs a fraction
// of a general printf for the ~8,000 pieces of a run.
// "00" "01" .. "99".
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

void AppendConverted(std::string& text, std::string_view format,
                     std::span<const Conversion> conversions,
                     std::span<const unsigned long> values) {
  // The piece is built in a local buffer and appended in one go; a format
  // too long for it (none of the reports' is) goes through in parts.
  char piece[256];
  std::size_t length = 0;
  const auto put = [&](const char* bytes, std::size_t count) {
    if (length + count > sizeof piece) {
      text.append(piece, length);
      length = 0;
      if (count > sizeof piece) {
        text.append(bytes, count);
        return;
      }
    }
    std::memcpy(piece + length, bytes, count);
    length += count;
  };
  std::size_t at = 0;
  for (std::size_t k = 0; k < conversions.size(); ++k) {
    const Conversion& c = conversions[k];
    put(format.data() + at, c.start - at);
    at = c.end;
    // The digits from the right end of `number`, the padding before them
    // (or after them, left-aligned); a width is at most 32.
    char number[32 + 32];
    char* const end = number + sizeof number - 32;
    char* first = end;
    unsigned long value = values[k];
    if (c.hex) {
      do {
        *--first = "0123456789ABCDEF"[value & 15];
        value >>= 4;
      } while (value != 0);
    } else {
      // Two digits a division.
      while (value >= 100) {
        const unsigned long pair = value % 100;
        value /= 100;
        first -= 2;
        std::memcpy(first, DigitPairs + 2 * pair, 2);
      }
      if (value >= 10) {
        first -= 2;
        std::memcpy(first, DigitPairs + 2 * value, 2);
      } else {
        *--first = static_cast<char>('0' + value);
      }
    }
    std::size_t count = static_cast<std::size_t>(end - first);
    if (c.width > count) {
      const std::size_t pad = c.width - count;
      if (c.leftAlign) {
        std::memset(end, ' ', pad);
      } else {
        first -= pad;
        std::memset(first, c.zeroPad ? '0' : ' ', pad);
      }
      count += pad;
    }
    put(first, count);
  }
  put(format.data() + at, format.size() - at);
  text.append(piece, length);
}

void FormatStatBonus(std::uint8_t statType, std::uint16_t statValue,
                     std::string& text) {
  if (statType >= 1 && statType <= sjis::StatNames.size()) {
    text += sjis::StatNames[statType - 1].view();
    AppendFormat(text, sjis::StatBonusFormat, statValue);
  } else {
    text += sjis::NoStatBonus.view();
  }
}

void FormatClassMask(std::uint16_t mask, std::string& text) {
  constexpr std::size_t count = sjis::ClassInitials.size();
  char initials[2 * count];
  for (unsigned bit = 0; bit < count; ++bit) {
    std::memcpy(initials + 2 * bit,
                (mask >> bit & 1) != 0 ? sjis::ClassInitials[bit].c_str()
                                       : sjis::NoClass.c_str(),
                2);
  }
  text.append(initials, sizeof initials);
}

void FormatResistance(std::uint16_t grade, std::string& text) {
  if (grade < sjis::GradeMarks.size()) {
    text += sjis::GradeMarks[grade].view();  // the mark and a space
  }
}

}  // namespace zt8
