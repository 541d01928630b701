#include "report/report_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "report/labels.h"
#include "report/utf8.h"

namespace zt8 {
namespace {

// The class mask text is nine characters of one size: two bytes each in
// Shift-JIS, three in UTF-8.
template <TextEncoding Encoding>
constexpr bool ClassMarksAreOfOneSize() {
  using Texts = labels::ReportTexts<Encoding>;
  for (const auto& initial : Texts::ClassInitials) {
    if (initial.size != Texts::NoClass.size) return false;
  }
  return true;
}
static_assert(ClassMarksAreOfOneSize<TextEncoding::ShiftJis>() &&
              labels::Sjis::NoClass.size == 2);
static_assert(ClassMarksAreOfOneSize<TextEncoding::Utf8>());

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

std::string_view NameBytes(const Name& name) {
  const void* end = std::memchr(name.data(), '\0', name.size());
  const std::size_t length =
      end == nullptr ? name.size()
                     : static_cast<std::size_t>(static_cast<const char*>(end) -
                                                name.data());
  return {name.data(), length};
}

template <TextEncoding Encoding>
void AppendName(const Name& name, std::string& text) {
  if constexpr (Encoding == TextEncoding::Utf8) {
    AppendUtf8(text, NameBytes(name));
  } else {
    text.append(NameBytes(name));
  }
}

template void AppendName<TextEncoding::ShiftJis>(const Name&, std::string&);
template void AppendName<TextEncoding::Utf8>(const Name&, std::string&);

template <TextEncoding Encoding>
void FormatStatBonusIn(std::uint8_t statType, std::uint16_t statValue,
                       std::string& text) {
  using Texts = labels::ReportTexts<Encoding>;
  if (statType >= 1 && statType <= Texts::StatNames.size()) {
    text += Texts::StatNames[statType - 1].view();
    AppendFormat(text, Texts::StatBonusFormat, statValue);
  } else {
    text += Texts::NoStatBonus.view();
  }
}

template <TextEncoding Encoding>
void FormatClassMaskIn(std::uint16_t mask, std::string& text) {
  using Texts = labels::ReportTexts<Encoding>;
  constexpr std::size_t count = Texts::ClassInitials.size();
  // Every initial and the mark of no class are of one size in either
  // encoding (two bytes, or three), so the nine are built in one piece.
  constexpr std::size_t width = Texts::NoClass.size;
  char initials[width * count];
  for (unsigned bit = 0; bit < count; ++bit) {
    std::memcpy(initials + width * bit,
                (mask >> bit & 1) != 0 ? Texts::ClassInitials[bit].c_str()
                                       : Texts::NoClass.c_str(),
                width);
  }
  text.append(initials, sizeof initials);
}

template <TextEncoding Encoding>
void FormatResistanceIn(std::uint16_t grade, std::string& text) {
  using Texts = labels::ReportTexts<Encoding>;
  if (grade < Texts::GradeMarks.size()) {
    text += Texts::GradeMarks[grade].view();  // the mark and a space
  }
}

template void FormatStatBonusIn<TextEncoding::ShiftJis>(std::uint8_t,
                                                        std::uint16_t,
                                                        std::string&);
template void FormatStatBonusIn<TextEncoding::Utf8>(std::uint8_t, std::uint16_t,
                                                    std::string&);
template void FormatClassMaskIn<TextEncoding::ShiftJis>(std::uint16_t,
                                                        std::string&);
template void FormatClassMaskIn<TextEncoding::Utf8>(std::uint16_t,
                                                    std::string&);
template void FormatResistanceIn<TextEncoding::ShiftJis>(std::uint16_t,
                                                         std::string&);
template void FormatResistanceIn<TextEncoding::Utf8>(std::uint16_t,
                                                     std::string&);

void FormatStatBonus(std::uint8_t statType, std::uint16_t statValue,
                     std::string& text) {
  FormatStatBonusIn<TextEncoding::ShiftJis>(statType, statValue, text);
}

void FormatClassMask(std::uint16_t mask, std::string& text) {
  FormatClassMaskIn<TextEncoding::ShiftJis>(mask, text);
}

void FormatResistance(std::uint16_t grade, std::string& text) {
  FormatResistanceIn<TextEncoding::ShiftJis>(grade, text);
}

}  // namespace zt8
