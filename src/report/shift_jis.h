// Shift-JIS (code page 932) forms of UTF-8 texts, made when the program is
// compiled. The labels, formats and messages are written once, readably, in
// UTF-8; the text reports and the message boxes take their Shift-JIS bytes
// from here, with no conversion at run time.
//
// ASCII stays as it is, the half-width katakana U+FF61..U+FF9F become the
// single bytes 0xA1..0xDF, and every other character is looked up in the
// project's code page 932 table (cp932_table.h). A text that is not valid
// UTF-8, or holds a character the table lacks, fails to compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "report/cp932_table.h"
#include "report/text_encoding.h"
#include "report/utf8_decode.h"

namespace zt8 {

// Shift-JIS text of at most Capacity - 1 bytes, followed by a NUL.
template <std::size_t Capacity>
struct ShiftJisText {
  std::array<char, Capacity> bytes{};
  std::size_t size = 0;

  constexpr std::string_view view() const { return {bytes.data(), size}; }
  constexpr const char* c_str() const { return bytes.data(); }
};

// The conversion itself. Only the consteval functions below call it, so it
// runs only when the program is compiled; it is constexpr rather than
// consteval because not every compiler lets a consteval function template
// call another consteval function yet.
namespace shift_jis {

// The code point of the UTF-8 sequence at utf8[at], moving `at` past it.
constexpr char32_t NextCodePoint(std::string_view utf8, std::size_t& at) {
  char32_t codePoint = 0;
  if (!DecodeUtf8(utf8, at, codePoint)) throw "the text is not valid UTF-8";
  return codePoint;
}

// The double-byte code of a character in the table. Each code point is
// there at most once, under the code that code page 932 encodes it as
// (generators/gen_utf8_table.py makes sure of both).
constexpr std::uint16_t DoubleByteCode(char32_t codePoint) {
  for (const cp932::Pair& pair : cp932::Table) {
    if (pair.codePoint == codePoint) return pair.code;
  }
  throw "a character of this text is missing from src/report/cp932_table.h: "
        "texts to convert belong in the files generators/gen_utf8_table.py reads; "
        "run it";
}

// Appends the Shift-JIS form of `utf8` to `text`, or with `Encoding` UTF-8
// the text as it is (checked all the same).
template <TextEncoding Encoding = TextEncoding::ShiftJis, std::size_t Capacity>
constexpr void Append(ShiftJisText<Capacity>& text, std::string_view utf8) {
  const auto put = [&](unsigned byte) {
    if (text.size + 1 >= Capacity) {
      throw "the text is longer than its capacity";
    }
    text.bytes[text.size++] = static_cast<char>(byte);
  };
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t start = at;
    const char32_t codePoint = NextCodePoint(utf8, at);
    if (Encoding == TextEncoding::Utf8) {
      for (std::size_t i = start; i < at; ++i) {
        put(static_cast<unsigned char>(utf8[i]));
      }
    } else if (codePoint < 0x80) {
      put(codePoint);
    } else if (codePoint >= 0xFF61 && codePoint <= 0xFF9F) {
      put(0xA1 + (codePoint - 0xFF61));
    } else {
      const std::uint16_t code = DoubleByteCode(codePoint);
      put(code >> 8);
      put(code & 0xFF);
    }
  }
}

}  // namespace shift_jis

// The Shift-JIS form of a UTF-8 string literal (never longer than it).
template <std::size_t N>
consteval ShiftJisText<N> ShiftJis(const char (&utf8)[N]) {
  ShiftJisText<N> text;
  shift_jis::Append(text, {utf8, N - 1});
  return text;
}

// A UTF-8 string literal as a template argument.
template <std::size_t N>
struct Utf8Literal {
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }

  char chars[N]{};
};

// The Shift-JIS form of `Text`, one object for the whole program, so that
// views of it stay valid: InShiftJis<"終了">.view().
template <Utf8Literal Text>
inline constexpr ShiftJisText<sizeof Text.chars> InShiftJis =
    ShiftJis(Text.chars);

namespace shift_jis {

template <typename Texts>
constexpr std::size_t Longest(const Texts& texts) {
  std::size_t longest = 0;
  for (const std::string_view text : texts) {
    if (text.size() > longest) longest = text.size();
  }
  return longest;
}

template <TextEncoding Encoding, const auto& Texts, Utf8Literal Before,
          Utf8Literal After>
consteval auto Each() {
  constexpr std::size_t capacity =
      sizeof Before.chars + Longest(Texts) + sizeof After.chars - 1;
  std::array<ShiftJisText<capacity>, std::size(Texts)> each{};
  for (std::size_t i = 0; i < each.size(); ++i) {
    Append<Encoding>(each[i], Before.view());
    Append<Encoding>(each[i], Texts[i]);
    Append<Encoding>(each[i], After.view());
  }
  return each;
}

}  // namespace shift_jis

// The Shift-JIS forms of an array of UTF-8 texts (a constexpr array of
// string views), each between `Before` and `After`, in the array's order:
// ShiftJisEach<CategoryLabels, "\n", " ">[0].view() is "\n武器 " in
// Shift-JIS.
template <const auto& Texts, Utf8Literal Before = "", Utf8Literal After = "">
inline constexpr auto ShiftJisEach =
    shift_jis::Each<TextEncoding::ShiftJis, Texts, Before, After>();

// A text in the encoding of a text report: its Shift-JIS form, or in UTF-8
// the text as it is. The reports' texts are written once and come in both.
template <TextEncoding Encoding, std::size_t N>
consteval ShiftJisText<N> Encoded(const char (&utf8)[N]) {
  ShiftJisText<N> text;
  shift_jis::Append<Encoding>(text, {utf8, N - 1});
  return text;
}

// ShiftJisEach in the encoding of a text report.
template <TextEncoding Encoding, const auto& Texts, Utf8Literal Before = "",
          Utf8Literal After = "">
inline constexpr auto EncodedEach =
    shift_jis::Each<Encoding, Texts, Before, After>();

}  // namespace zt8
