#include "report/csv_report.h"

#include <string_view>

#include "model/fields.h"
#include "report/export_fields.h"
#include "report/report_format.h"
#include "report/table_walk.h"
#include "report/text_builder.h"

namespace zt8 {
namespace {

using exports::ByteOrderMark;
using exports::LineEnd;

// A field that may hold a comma, a quote or a line end: quoted, with its
// quotes doubled, when it does.
void AppendField(TextBuilder& text, std::string_view field) {
  if (!exports::NeedsCsvQuotes(field)) {
    text.Append(field);
  } else {
    std::string quoted;
    exports::AppendCsvField(quoted, field);
    text.Append(quoted);
  }
}

// The cell of entry I of the table, as the field's kind writes it.
template <const auto& Table, std::size_t I, typename Record>
void AppendCell(TextBuilder& text, const Record& record) {
  constexpr const Field<Record>& field = Table[I];
  switch (field.kind) {
    case FieldKind::Name:
    case FieldKind::DropItemName: {
      // Converted where it goes; quoted over itself in the rare case.
      const std::string_view name = exports::PutName(text, field.text(record));
      if (exports::NeedsCsvQuotes(name)) {
        std::string quoted;
        exports::AppendCsvField(quoted, name);
        text.Append(quoted);
      } else {
        text.Commit(name.size());
      }
      return;
    }
    case FieldKind::Flag:
      text.Append(field.get(record) != 0 ? '1' : '0');
      return;
    case FieldKind::CategoryLabel:
      text.Append(
          exports::CategoryLabel(static_cast<std::uint8_t>(field.get(record)))
              .value_or(""));
      return;
    case FieldKind::StatLabel:
      text.Append(
          exports::StatLabel(static_cast<std::uint8_t>(field.get(record)))
              .value_or(""));
      return;
    case FieldKind::ClassList:
      // The labels hold nothing CSV quotes (labels::LabelsArePlain).
      exports::AppendClassMask(text,
                               static_cast<std::uint16_t>(field.get(record)));
      return;
    case FieldKind::Gender:
      text.Append(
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
      text.Number(field.get(record));
      return;
  }
}

// The place of the first entry of `table` that the exports show.
template <typename Record, std::size_t N>
constexpr std::size_t FirstShown(const std::array<Field<Record>, N>& table) {
  std::size_t i = 0;
  while (i < N && (table[i].appearance & InExports) == 0) ++i;
  return i;
}

// The header row and one row per record, the columns those entries of the
// table that the exports show, in the table's order.
template <const auto& Table, typename Record>
void Render(TextBuilder& text, std::span<const Record> records) {
  text.Append(ByteOrderMark);
  bool first = true;
  for (const Field<Record>& field : Table) {
    if ((field.appearance & InExports) == 0) continue;
    if (!first) text.Append(',');
    first = false;
    AppendField(text, field.key);
  }
  text.Append(LineEnd);
  constexpr std::size_t firstShown = FirstShown(Table);
  for (const Record& record : records) {
    ForEachPlace<Table.size()>([&](auto place) {
      constexpr std::size_t i = decltype(place)::value;
      if constexpr ((Table[i].appearance & InExports) != 0) {
        if constexpr (i != firstShown) text.Append(',');
        AppendCell<Table, i>(text, record);
      }
    });
    text.Append(LineEnd);
  }
}

// The room the header and a row take, about, for a builder that keeps the
// whole text.
constexpr std::size_t HeaderBytes = 1024;
constexpr std::size_t MonsterRowBytes = 320;
constexpr std::size_t ItemRowBytes = 200;

}  // namespace

void RenderMonsterCsv(std::span<const MonsterRecord> monsters,
                      TextBuilder& out) {
  Render<MonsterFields>(out, monsters);
}

void RenderItemCsv(std::span<const ItemRecord> items, TextBuilder& out) {
  Render<ItemFields>(out, items);
}

std::string RenderMonsterCsv(std::span<const MonsterRecord> monsters) {
  TextBuilder text(HeaderBytes + monsters.size() * MonsterRowBytes);
  RenderMonsterCsv(monsters, text);
  return text.Take();
}

std::string RenderItemCsv(std::span<const ItemRecord> items) {
  TextBuilder text(HeaderBytes + items.size() * ItemRowBytes);
  RenderItemCsv(items, text);
  return text.Take();
}

}  // namespace zt8
