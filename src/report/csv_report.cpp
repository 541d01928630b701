#include "report/csv_report.h"

#include <charconv>
#include <string_view>

#include "model/fields.h"
#include "report/export_fields.h"

namespace zt8 {
namespace {

using exports::ByteOrderMark;
using exports::LineEnd;

void AppendNumber(std::string& text, std::uint32_t value) {
  char digits[10];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

// The cell of one entry, as the field's kind writes it.
template <typename Record>
void AppendCell(std::string& text, const Field<Record>& field,
                const Record& record, std::string& scratch) {
  switch (field.kind) {
    case FieldKind::Name:
    case FieldKind::DropItemName:
      scratch.clear();
      exports::AppendNameText(scratch, field.text(record));
      exports::AppendCsvField(text, scratch);
      return;
    case FieldKind::Flag:
      text += field.get(record) != 0 ? '1' : '0';
      return;
    case FieldKind::CategoryLabel:
      exports::AppendCsvField(
          text,
          exports::CategoryLabel(static_cast<std::uint8_t>(field.get(record)))
              .value_or(""));
      return;
    case FieldKind::StatLabel:
      exports::AppendCsvField(
          text, exports::StatLabel(static_cast<std::uint8_t>(field.get(record)))
                    .value_or(""));
      return;
    case FieldKind::ClassList:
      exports::AppendCsvField(
          text, exports::ClassMaskText(
                    static_cast<std::uint16_t>(field.get(record))));
      return;
    case FieldKind::Gender:
      exports::AppendCsvField(
          text,
          exports::GenderWord(static_cast<std::uint8_t>(field.get(record))));
      return;
    case FieldKind::StatBonus:
    case FieldKind::Tags:
      return;  // the page's only
    case FieldKind::Number:
    case FieldKind::Grade:
    case FieldKind::ClassMask:
    case FieldKind::Action:
    case FieldKind::Animation:
    case FieldKind::Index:
    case FieldKind::SellingPrice:
      AppendNumber(text, field.get(record));
      return;
  }
}

// The header row and one row per record, the columns those entries of the
// table that the exports show, in the table's order.
template <typename Record, std::size_t N>
std::string Render(const std::array<Field<Record>, N>& table,
                   std::span<const Record> records,
                   std::size_t bytesPerRecord) {
  std::string text;
  text.reserve(ByteOrderMark.size() + 1024 + records.size() * bytesPerRecord);
  text += ByteOrderMark;
  bool first = true;
  for (const Field<Record>& field : table) {
    if ((field.appearance & InExports) == 0) continue;
    if (!first) text += ',';
    first = false;
    exports::AppendCsvField(text, field.key);
  }
  text += LineEnd;
  std::string scratch;  // a name in UTF-8
  for (const Record& record : records) {
    first = true;
    for (const Field<Record>& field : table) {
      if ((field.appearance & InExports) == 0) continue;
      if (!first) text += ',';
      first = false;
      AppendCell(text, field, record, scratch);
    }
    text += LineEnd;
  }
  return text;
}

}  // namespace

std::string RenderMonsterCsv(std::span<const MonsterRecord> monsters) {
  return Render(MonsterFields, monsters, 320);
}

std::string RenderItemCsv(std::span<const ItemRecord> items) {
  return Render(ItemFields, items, 200);
}

}  // namespace zt8
