// The field texts that the exports (CSV, JSON, HTML) share, in UTF-8: the
// names, the labels of the text reports (labels.h) and their mask, ability
// and tag texts. Used by the renderers of this folder only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/records.h"
#include "report/labels.h"
#include "report/text_builder.h"

namespace zt8::exports {

// Class initials by bit number of a class mask.
inline constexpr std::array<std::string_view, ClassCount> ClassInitials =
    labels::ClassInitials;

// A name as the text reports show it (the bytes up to the first NUL), in
// UTF-8.
std::string NameText(const Name& name);

// The same, appended to `out`.
void AppendNameText(std::string& out, const Name& name);

// The label of an equipment category 0..4 ("武器" ...); none for others.
std::optional<std::string_view> CategoryLabel(std::uint8_t category);

// The name of the ability of statType 1..6 ("攻撃力" ...); none for others.
std::optional<std::string_view> StatLabel(std::uint8_t statType);

// "women", "any" or "men", as genderLimit 1, 2 and 0 or 3 mean.
std::string_view GenderWord(std::uint8_t genderLimit);

// The selling price: three quarters of the price, rounded down.
std::uint32_t SellingPrice(const ItemRecord& item);

// The report's nine-character class mask text, e.g. "勇戦・・・賢商遊盗".
std::string ClassMaskText(std::uint16_t mask);

// The same, written into `out`.
void AppendClassMask(TextBuilder& out, std::uint16_t mask);

// A name as NameText gives it, written into the room at the end of `out`
// but not committed: the caller commits it, or writes something else
// instead (the name quoted or escaped, made from the text returned).
std::string_view PutName(TextBuilder& out, const Name& name);

// The report's ability text, e.g. "攻撃力:+12" or "(上昇能力値なし)".
std::string StatBonusText(std::uint8_t statType, std::uint16_t statValue);

// The report's mark of a resistance grade 0..3 ("×", "△", "○", "◎");
// empty for any other value.
std::string ResistanceMark(std::uint8_t grade);

// The report's tags of an item, e.g. "(女性専用)(消耗品)", written into
// `out`; nothing when it has none.
void AppendItemTags(TextBuilder& out, const ItemRecord& item);

// Text with & < > " ' replaced by their HTML character references.
std::string EscapeHtml(std::string_view text);

// What a CSV file starts with, and ends each line with.
inline constexpr std::string_view ByteOrderMark = "\uFEFF";
inline constexpr std::string_view LineEnd = "\r\n";

// True when a CSV field must be quoted: it holds a comma, a double quote,
// CR or LF.
bool NeedsCsvQuotes(std::string_view field);

// Appends one CSV field: quoted (with quotes doubled) when it holds a comma,
// a double quote, CR or LF; as it is otherwise.
void AppendCsvField(std::string& line, std::string_view field);

}  // namespace zt8::exports
