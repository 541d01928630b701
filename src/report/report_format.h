// Small formatting pieces of the two reports. Every function appends
// Shift-JIS text to `text`.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/records.h"
#include "report/shift_jis.h"
#include "report/text_builder.h"
#include "report/text_encoding.h"

namespace zt8 {

// One conversion of a format, as found when the program is compiled.
struct Conversion {
  std::uint16_t start = 0;  // where its '%' is in the format
  std::uint16_t end = 0;    // just past its conversion letter
  std::uint8_t width = 0;
  bool leftAlign = false;
  bool zeroPad = false;
  bool hex = false;
};

// The most bytes `format` can give with `count` conversions: each gives at
// most 32 (its width, or the 20 digits of the largest value).
constexpr std::size_t ConvertedBound(std::string_view format,
                                     std::size_t count) {
  return format.size() + 32 * count;
}

// The report's format strings use only unsigned conversions: "%-u",
// "%-lu", "%03u" and "%03X", found when the program is compiled (see
// CheckedFormat) and applied here by printf's rules, which costs a fraction
// of a general printf for the ~8,000 pieces of a run.
// Asks the compiler to fold a function into each call, where it can be told.
#if defined(__GNUC__) || defined(__clang__)
#define ZT8_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define ZT8_INLINE __forceinline
#else
#define ZT8_INLINE inline
#endif

namespace format_detail {

// "00" "01" .. "99".
inline constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

// The number of digits of `value` in base 10 or 16.
ZT8_INLINE std::size_t DigitCount(unsigned long value, bool hex) {
  std::size_t count = 1;
  if (hex) {
    while (value >= 16) {
      value >>= 4;
      ++count;
    }
  } else {
    while (value >= 10) {
      value /= 10;
      ++count;
    }
  }
  return count;
}

// Writes the `count` digits of `value` ending at `end`.
ZT8_INLINE void PutDigits(char* end, unsigned long value, bool hex) {
  if (hex) {
    do {
      *--end = "0123456789ABCDEF"[value & 15];
      value >>= 4;
    } while (value != 0);
    return;
  }
  // Two digits a division.
  while (value >= 100) {
    const unsigned long pair = value % 100;
    value /= 100;
    end -= 2;
    std::memcpy(end, DigitPairs + 2 * pair, 2);
  }
  if (value >= 10) {
    std::memcpy(end - 2, DigitPairs + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
}

}  // namespace format_detail

// Writes `format` at `out` with each conversion replaced by the next of
// `values`, and returns the end of what it wrote: at most ConvertedBound
// bytes. Inline, so that a format known when compiled is folded into the
// code of its call: its pieces are copied by fixed-size moves.
ZT8_INLINE char* PutConverted(char* out, std::string_view format,
                              std::span<const Conversion> conversions,
                              std::span<const unsigned long> values) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < conversions.size(); ++k) {
    const Conversion& c = conversions[k];
    out = TextBuilder::PutShort(out, format.substr(at, c.start - at));
    at = c.end;
    // The digits, and the padding before them (or after them, left-aligned)
    // up to the width, which is at most 32.
    const unsigned long value = values[k];
    const std::size_t count = format_detail::DigitCount(value, c.hex);
    const std::size_t pad = c.width > count ? c.width - count : 0;
    if (c.leftAlign) {
      format_detail::PutDigits(out + count, value, c.hex);
      std::memset(out + count, ' ', pad);
    } else {
      std::memset(out, c.zeroPad ? '0' : ' ', pad);
      format_detail::PutDigits(out + pad + count, value, c.hex);
    }
    out += count + pad;
  }
  return TextBuilder::PutShort(out, format.substr(at));
}

// Appends `format` with each conversion replaced by the next of `values`.
void AppendConverted(std::string& text, std::string_view format,
                     std::span<const Conversion> conversions,
                     std::span<const unsigned long> values);

// A format whose conversions are found, and checked against the arguments,
// when the program is compiled: only u and X (with 'l', flags '-' and '0'
// and a width), one per argument. Anything else fails to compile. It is a
// string literal, or the Shift-JIS form of one (shift_jis.h), which must be
// a constexpr variable since the format refers to its bytes.
template <typename... Args>
struct CheckedFormat {
  template <std::size_t N>
  consteval CheckedFormat(const char (&format)[N]) : text(format, N - 1) {
    Find();
  }
  template <std::size_t N>
  consteval CheckedFormat(const ShiftJisText<N>& format) : text(format.view()) {
    Find();
  }

  std::string_view text;
  std::array<Conversion, sizeof...(Args)> conversions{};

 private:
  consteval void Find() {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') continue;
      if (count == sizeof...(Args)) {
        throw "the format has more conversions than arguments";
      }
      Conversion& c = conversions[count++];
      c.start = static_cast<std::uint16_t>(i++);
      for (; i < text.size() && (text[i] == '-' || text[i] == '0'); ++i) {
        (text[i] == '-' ? c.leftAlign : c.zeroPad) = true;
      }
      for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        c.width = static_cast<std::uint8_t>(c.width * 10 + (text[i] - '0'));
        if (c.width > 32) throw "the width is too large";
      }
      if (i < text.size() && text[i] == 'l') ++i;
      if (i >= text.size() || (text[i] != 'u' && text[i] != 'X')) {
        throw "only the conversions u and X are allowed";
      }
      c.hex = text[i] == 'X';
      c.end = static_cast<std::uint16_t>(i + 1);
    }
    if (count != sizeof...(Args)) {
      throw "the format has fewer conversions than arguments";
    }
  }
};

// Appends text formatted by printf's rules, with the format checked when
// compiled: only unsigned integers, one per conversion.
template <std::unsigned_integral... Args>
void AppendFormat(std::string& text,
                  CheckedFormat<std::type_identity_t<Args>...> format,
                  Args... args) {
  const std::array<unsigned long, sizeof...(Args)> values{
      static_cast<unsigned long>(args)...};
  AppendConverted(text, format.text, format.conversions, values);
}

// The same, into a TextBuilder: the text reports' ~8,000 pieces a run are
// written straight into room made ahead.
template <std::unsigned_integral... Args>
ZT8_INLINE void AppendFormat(
    TextBuilder& text, CheckedFormat<std::type_identity_t<Args>...> format,
    Args... args) {
  const std::array<unsigned long, sizeof...(Args)> values{
      static_cast<unsigned long>(args)...};
  char* const room =
      text.Room(ConvertedBound(format.text, format.conversions.size()));
  text.Commit(static_cast<std::size_t>(
      PutConverted(room, format.text, format.conversions, values) - room));
}

// The pieces below append Shift-JIS text; the ...In<Encoding> forms the
// same text in either encoding of the text reports.

// Appends the ability that an item raises with its amount, for example
// "攻撃力:+12", or "(上昇能力値なし)" when it raises none.
void FormatStatBonus(std::uint8_t statType, std::uint16_t statValue,
                     std::string& text);

// Appends nine characters (18 bytes), one per class bit 0..8: the class's
// initial when the bit is set, "・" when it is clear.
void FormatClassMask(std::uint16_t mask, std::string& text);

// Appends the text of a resistance grade 0..3 ("× " .. "◎ "); nothing for any
// other value.
void FormatResistance(std::uint16_t grade, std::string& text);

// A name's Shift-JIS bytes, up to the first NUL.
std::string_view NameBytes(const Name& name);

// Appends a record's name (its bytes up to the NUL), converted to UTF-8
// when that is the encoding.
template <TextEncoding Encoding>
void AppendName(const Name& name, TextBuilder& text);

template <TextEncoding Encoding>
void FormatStatBonusIn(std::uint8_t statType, std::uint16_t statValue,
                       TextBuilder& text);
template <TextEncoding Encoding>
void FormatClassMaskIn(std::uint16_t mask, TextBuilder& text);
template <TextEncoding Encoding>
void FormatResistanceIn(std::uint16_t grade, TextBuilder& text);

}  // namespace zt8
