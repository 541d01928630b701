/*
 * Appends the reports' small pieces of text: names, stat bonuses, class masks and resistance
 * grades, whose fixed texts come from tables made for each encoding. The In templates write
 * straight into a TextBuilder; the plain functions run the Shift-JIS form in a builder of their
 * own and add its text to a string. The templates' bodies are here and not in the header, so both
 * encodings are instantiated here for other callers to link to.
 */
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
// FormatClassMaskIn copies NoClass.size bytes for every place, so a longer initial would be cut
// and a shorter one would bring NUL bytes into the text.
static_assert(ClassMarksAreOfOneSize<TextEncoding::ShiftJis>() &&
              labels::Sjis::NoClass.size == 2);
static_assert(ClassMarksAreOfOneSize<TextEncoding::Utf8>());

}  // namespace

void AppendConverted(std::string& text, std::string_view format,
                     std::span<const Conversion> conversions,
                     std::span<const unsigned long> values) {
  char piece[256];
  // PutConverted checks no bounds, so the most it can write is compared first: with one
  // conversion, a format of up to 224 bytes fits (224 + 32 = 256).
  if (ConvertedBound(format, conversions.size()) <= sizeof piece) {
    text.append(piece,
                static_cast<std::size_t>(
                    PutConverted(piece, format, conversions, values) - piece));
    return;
  }
  // A format too long for the piece (none of the reports' is).
  const std::size_t start = text.size();
  // Grown to the bound before writing and cut to the real length afterwards. The pointer is taken
  // after the resize, which may move the string's bytes.
  text.resize(start + ConvertedBound(format, conversions.size()));
  char* const first = text.data() + start;
  text.resize(start +
              static_cast<std::size_t>(
                  PutConverted(first, format, conversions, values) - first));
}

std::string_view NameBytes(const Name& name) {
  // A name that fills its whole array has no NUL, and all of it is then used. The view points into
  // `name` and is valid only as long as it.
  const void* end = std::memchr(name.data(), '\0', name.size());
  const std::size_t length =
      end == nullptr ? name.size()
                     : static_cast<std::size_t>(static_cast<const char*>(end) -
                                                name.data());
  return {name.data(), length};
}

template <TextEncoding Encoding>
void AppendName(const Name& name, TextBuilder& text) {
  const std::string_view sjis = NameBytes(name);
  if constexpr (Encoding == TextEncoding::Utf8) {
    // A half-width katakana is one byte in Shift-JIS and three in UTF-8, hence three times the
    // size. Only the bytes really written are committed.
    char* const room = text.Room(3 * sjis.size());
    text.Commit(static_cast<std::size_t>(PutUtf8(sjis, room) - room));
  } else {
    text.Append(sjis);
  }
}

template void AppendName<TextEncoding::ShiftJis>(const Name&, TextBuilder&);
template void AppendName<TextEncoding::Utf8>(const Name&, TextBuilder&);

template <TextEncoding Encoding>
void FormatStatBonusIn(std::uint8_t statType, std::uint16_t statValue,
                       TextBuilder& text) {
  using Texts = labels::ReportTexts<Encoding>;
  // Stat types count from 1, so type 1 takes StatNames[0]; 0 and types past the table get the text
  // for no bonus.
  if (statType >= 1 && statType <= Texts::StatNames.size()) {
    text.Append(Texts::StatNames[statType - 1].view());
    AppendFormat(text, Texts::StatBonusFormat, statValue);
  } else {
    text.Append(Texts::NoStatBonus.view());
  }
}

template <TextEncoding Encoding>
void FormatClassMaskIn(std::uint16_t mask, TextBuilder& text) {
  using Texts = labels::ReportTexts<Encoding>;
  constexpr std::size_t count = Texts::ClassInitials.size();
  // Every initial and the mark of no class are of one size in either
  // encoding (two bytes, or three), so the nine are built in one piece.
  constexpr std::size_t width = Texts::NoClass.size;
  char* const initials = text.Room(width * count);
  for (unsigned bit = 0; bit < count; ++bit) {
    // Bit 0 comes first: mask 0x005 gives initials at places 0 and 2 and the mark elsewhere. Bits
    // from `count` up are ignored.
    std::memcpy(initials + width * bit,
                (mask >> bit & 1) != 0 ? Texts::ClassInitials[bit].c_str()
                                       : Texts::NoClass.c_str(),
                width);
  }
  text.Commit(width * count);
}

template <TextEncoding Encoding>
void FormatResistanceIn(std::uint16_t grade, TextBuilder& text) {
  using Texts = labels::ReportTexts<Encoding>;
  if (grade < Texts::GradeMarks.size()) {
    text.Append(Texts::GradeMarks[grade].view());  // the mark and a space
  }
}

template void FormatStatBonusIn<TextEncoding::ShiftJis>(std::uint8_t,
                                                        std::uint16_t,
                                                        TextBuilder&);
template void FormatStatBonusIn<TextEncoding::Utf8>(std::uint8_t, std::uint16_t,
                                                    TextBuilder&);
template void FormatClassMaskIn<TextEncoding::ShiftJis>(std::uint16_t,
                                                        TextBuilder&);
template void FormatClassMaskIn<TextEncoding::Utf8>(std::uint16_t,
                                                    TextBuilder&);
template void FormatResistanceIn<TextEncoding::ShiftJis>(std::uint16_t,
                                                         TextBuilder&);
template void FormatResistanceIn<TextEncoding::Utf8>(std::uint16_t,
                                                     TextBuilder&);

// The Shift-JIS pieces on their own, appended to a string.
template <typename Put>
void AppendPiece(std::string& text, Put put) {
  // With no sink the builder keeps its whole text, as Take needs; 64 is only the starting room.
  TextBuilder piece(64);
  put(piece);
  text += piece.Take();
}

void FormatStatBonus(std::uint8_t statType, std::uint16_t statValue,
                     std::string& text) {
  AppendPiece(text, [&](TextBuilder& piece) {
    FormatStatBonusIn<TextEncoding::ShiftJis>(statType, statValue, piece);
  });
}

void FormatClassMask(std::uint16_t mask, std::string& text) {
  AppendPiece(text, [&](TextBuilder& piece) {
    FormatClassMaskIn<TextEncoding::ShiftJis>(mask, piece);
  });
}

void FormatResistance(std::uint16_t grade, std::string& text) {
  AppendPiece(text, [&](TextBuilder& piece) {
    FormatResistanceIn<TextEncoding::ShiftJis>(grade, piece);
  });
}

}  // namespace zt8
