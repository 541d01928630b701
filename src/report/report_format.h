// Small formatting pieces of the two reports. Every function appends
// Shift-JIS text to `text`.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace zt8 {

// Appends text formatted by printf's rules. The format may hold only the
// unsigned conversions u and X (with 'l', flags '-' and '0' and a width)
// and "%%"; each conversion takes the next of `values`.
void AppendFormatted(std::string& text, std::string_view format,
                     std::span<const unsigned long> values);

namespace format_check {

// The number of conversions in a format, or -1 when it holds anything but
// the unsigned conversions above.
consteval int CountConversions(std::string_view format) {
  int count = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    while (i < format.size() && (format[i] == '-' || format[i] == '0')) ++i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    if (i < format.size() && format[i] == 'l') ++i;
    if (i >= format.size()) return -1;
    if (format[i] == '%') continue;
    if (format[i] != 'u' && format[i] != 'X') return -1;
    ++count;
  }
  return count;
}

}  // namespace format_check

// A format whose conversions are checked against the arguments' count when
// the program is compiled.
template <typename... Args>
struct CheckedFormat {
  template <std::size_t N>
  consteval CheckedFormat(const char (&format)[N]) : text(format, N - 1) {
    if (format_check::CountConversions(text) !=
        static_cast<int>(sizeof...(Args))) {
      throw "the format's conversions do not match its arguments";
    }
  }
  std::string_view text;
};

// Appends text formatted by printf's rules, with the format checked when
// compiled: only unsigned integers, one per conversion.
template <std::unsigned_integral... Args>
void AppendFormat(std::string& text,
                  CheckedFormat<std::type_identity_t<Args>...> format,
                  Args... args) {
  const std::array<unsigned long, sizeof...(Args)> values{
      static_cast<unsigned long>(args)...};
  AppendFormatted(text, format.text, values);
}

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

}  // namespace zt8
