// A sentence with places for values, written once in UTF-8: each "{}" in
// its text is one value, filled in the order given. How many values a
// sentence takes is counted when the program is compiled, and a call with
// another number of values, or with a value that is neither text nor a
// whole number, does not compile.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "report/shift_jis.h"

namespace zt8 {

namespace phrase {

// The number of "{}" in `text`, a literal of N bytes with its NUL. Written
// over the characters themselves: a search through string_view is not a
// constant expression under GCC's UndefinedBehaviorSanitizer.
template <std::size_t N>
constexpr std::size_t Slots(const char (&text)[N]) {
  std::size_t slots = 0;
  for (std::size_t i = 0; i + 2 < N; ++i) {
    if (text[i] == '{' && text[i + 1] == '}') {
      ++slots;
      ++i;
    }
  }
  return slots;
}

// A value a sentence takes: a text or a whole number (not a character or a
// truth value, which would print as a number or a byte unawares).
template <typename T>
concept Value = std::convertible_to<const T&, std::string_view> ||
    (std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>);

template <Value T>
void Append(std::string& text, const T& value) {
  if constexpr (std::convertible_to<const T&, std::string_view>) {
    text += std::string_view(value);
  } else {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
  }
}

}  // namespace phrase

template <Utf8Literal Text>
struct Phrase {
  static constexpr std::string_view text = Text.view();
  static constexpr std::size_t slots = phrase::Slots(Text.chars);

  // The sentence with `values` in its places.
  template <phrase::Value... Values>
  std::string operator()(const Values&... values) const {
    static_assert(sizeof...(Values) == slots,
                  "the sentence takes another number of values");
    std::string out;
    out.reserve(text.size() + 16 * sizeof...(Values));
    std::size_t from = 0;
    [[maybe_unused]] const auto next = [&](const auto& value) {
      const std::size_t at = text.find("{}", from);
      out += text.substr(from, at - from);
      phrase::Append(out, value);
      from = at + 2;
    };
    (next(values), ...);
    out += text.substr(from);
    return out;
  }
};

}  // namespace zt8
