/*
 * Turns stored values into the text that the exports and pages show, and quotes or escapes text
 * for CSV and HTML. Label lookups check their range and give nothing for a value outside it,
 * leaving the caller to choose between an empty field and something else. Some texts come in two
 * forms, one appending to a buffer and one wrapping it to return a string.
 */
#include "report/export_fields.h"

#include "report/report_format.h"
#include "report/utf8.h"

namespace zt8::exports {

std::string NameText(const Name& name) {
  std::string text;
  AppendNameText(text, name);
  return text;
}

void AppendNameText(std::string& out, const Name& name) {
  AppendUtf8(out, NameBytes(name));
}

// Leaves the text in the builder's spare room without committing it: the caller commits its length
// or writes over it, so the view has to be used first. Three bytes are reserved per input byte, 12
// for a name of 4.
std::string_view PutName(TextBuilder& out, const Name& name) {
  const std::string_view sjis = NameBytes(name);
  char* const first = out.Room(3 * sjis.size());
  return {first, static_cast<std::size_t>(PutUtf8(sjis, first) - first)};
}

std::optional<std::string_view> CategoryLabel(std::uint8_t category) {
  if (category < labels::CategoryLabels.size()) {
    return labels::CategoryLabels[category];
  }
  return std::nullopt;
}

std::optional<std::string_view> StatLabel(std::uint8_t statType) {
  // Types count from 1, so type 1 reads StatNames[0] and type 0 has no label.
  if (statType >= 1 && statType <= labels::StatNames.size()) {
    return labels::StatNames[statType - 1];
  }
  return std::nullopt;
}

// The gender limit as the tags read it.
std::string_view GenderWord(std::uint8_t genderLimit) {
  // A blank item with only the limit set lets HasTag decide, so the words cannot drift from the
  // tags.
  ItemRecord item{};
  item.genderLimit = genderLimit;
  if (labels::HasTag(item, labels::WomenOnly)) return "women";
  if (labels::HasTag(item, labels::MenOnly)) return "men";
  return "any";
}

std::uint32_t SellingPrice(const ItemRecord& item) {
  return fields::SellingPriceOf(item);
}

std::string ClassMaskText(std::uint16_t mask) {
  TextBuilder text(32);
  AppendClassMask(text, mask);
  return text.Take();
}

void AppendClassMask(TextBuilder& out, std::uint16_t mask) {
  FormatClassMaskIn<TextEncoding::Utf8>(mask, out);
}

std::string StatBonusText(std::uint8_t statType, std::uint16_t statValue) {
  const std::optional<std::string_view> name = StatLabel(statType);
  // Without a stat name the value is ignored.
  if (!name) return labels::NoStatBonus;
  std::string text(*name);
  AppendFormat(text, labels::StatBonusFormat, statValue);
  return text;
}

std::string ResistanceMark(std::uint8_t grade) {
  if (grade < labels::GradeMarks.size()) {
    return std::string(labels::GradeMarks[grade]);
  }
  // An unknown grade gives an empty mark.
  return {};
}

void AppendItemTags(TextBuilder& out, const ItemRecord& item) {
  // Tags follow the table's order, with no separator added.
  for (std::size_t tag = 0; tag < labels::ItemTagCount; ++tag) {
    if (labels::HasTag(item, static_cast<labels::ItemTag>(tag))) {
      out.Append(labels::ItemTags[tag]);
    }
  }
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each input character is handled once, so the ampersand of an added entity is not escaped
  // again.
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool NeedsCsvQuotes(std::string_view field) {
  // One pass without a branch a byte, which the compiler can make into a
  // few bytes at a time; cheaper than find_first_of's per-byte search.
  unsigned special = 0;
  for (const char c : field) {
    // Bitwise operators, because the logical ones could branch at each test.
    special |= static_cast<unsigned>((c == ',') | (c == '"') | (c == '\r') |
                                     (c == '\n'));
  }
  return special != 0;
}

void AppendCsvField(std::string& line, std::string_view field) {
  if (!NeedsCsvQuotes(field)) {
    line += field;
    return;
  }
  line += '"';
  for (const char c : field) {
    // Inner quotes are doubled: a"b becomes "a""b".
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace zt8::exports
