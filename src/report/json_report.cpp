#include "report/json_report.h"

#include "model/fields.h"
#include "report/export_fields.h"
#include "report/json_writer.h"
#include "report/utf8.h"

namespace zt8 {
namespace {

void OptionalString(JsonWriter& writer, std::optional<std::string_view> text) {
  if (text) {
    writer.String(*text);
  } else {
    writer.Null();
  }
}

void ClassList(JsonWriter& writer, std::uint32_t mask) {
  writer.BeginArray();
  for (std::size_t bit = 0; bit < ClassCount; ++bit) {
    if ((mask >> bit & 1) != 0) writer.String(exports::ClassInitials[bit]);
  }
  writer.EndArray();
}

// The value of one entry, as the field's kind writes it.
template <typename Record>
void Value(JsonWriter& writer, const Field<Record>& field,
           const Record& record) {
  const std::uint32_t value = field.text ? 0 : field.get(record);
  switch (field.kind) {
    case FieldKind::Name:
    case FieldKind::DropItemName:
      writer.String(exports::NameText(field.text(record)));
      return;
    case FieldKind::Flag:
      writer.Bool(value != 0);
      return;
    case FieldKind::CategoryLabel:
      OptionalString(writer,
                     exports::CategoryLabel(static_cast<std::uint8_t>(value)));
      return;
    case FieldKind::StatLabel:
      OptionalString(writer,
                     exports::StatLabel(static_cast<std::uint8_t>(value)));
      return;
    case FieldKind::ClassList:
      ClassList(writer, value);
      return;
    case FieldKind::Gender:
      writer.String(exports::GenderWord(static_cast<std::uint8_t>(value)));
      return;
    case FieldKind::StatBonus:
    case FieldKind::Tags:
    case FieldKind::Number:
    case FieldKind::Grade:
    case FieldKind::ClassMask:
    case FieldKind::Action:
    case FieldKind::Animation:
    case FieldKind::Index:
    case FieldKind::SellingPrice:
      writer.Number(value);
      return;
  }
}

// One object per record. The resistances are gathered into one list of
// {"label", "grade"} where the first of them stands, and the actions into
// one list of {"action", "animation"} where the first action stands.
template <typename Record, std::size_t N>
void Object(JsonWriter& writer, const std::array<Field<Record>, N>& table,
            const Record& record) {
  writer.BeginObject();
  for (std::size_t i = 0; i < N; ++i) {
    const Field<Record>& field = table[i];
    if ((field.appearance & InExports) == 0) continue;
    if (field.kind == FieldKind::Grade) {
      if (i > 0 && table[i - 1].kind == FieldKind::Grade) continue;
      writer.Key("resistances");
      writer.BeginArray();
      for (std::size_t g = i; g < N && table[g].kind == FieldKind::Grade; ++g) {
        writer.BeginObject();
        writer.Key("label");
        writer.String(table[g].key);
        writer.Key("grade");
        writer.Number(table[g].get(record));
        writer.EndObject();
      }
      writer.EndArray();
      continue;
    }
    if (field.kind == FieldKind::Action) {
      if (i >= 2 && table[i - 2].kind == FieldKind::Action) continue;
      writer.Key("actions");
      writer.BeginArray();
      for (std::size_t a = i; a + 1 < N && table[a].kind == FieldKind::Action;
           a += 2) {
        writer.BeginObject();
        writer.Key("action");
        writer.Number(table[a].get(record));
        writer.Key("animation");
        writer.Number(table[a + 1].get(record));
        writer.EndObject();
      }
      writer.EndArray();
      continue;
    }
    if (field.kind == FieldKind::Animation) continue;  // with its action
    writer.Key(field.key);
    Value(writer, field, record);
  }
  writer.EndObject();
}

template <typename Record, std::size_t N>
constexpr bool ActionsPaired(const std::array<Field<Record>, N>& table) {
  for (std::size_t i = 0; i < N; ++i) {
    const bool action = table[i].kind == FieldKind::Action;
    const bool animation = table[i].kind == FieldKind::Animation;
    if (action && (i + 1 >= N || table[i + 1].kind != FieldKind::Animation)) {
      return false;
    }
    if (animation && (i == 0 || table[i - 1].kind != FieldKind::Action)) {
      return false;
    }
  }
  return true;
}
static_assert(ActionsPaired(MonsterFields) && ActionsPaired(ItemFields),
              "each action is followed by its animation");

template <typename Record, std::size_t N>
void Render(TextBuilder& text, std::string_view listKey,
            const std::array<Field<Record>, N>& table,
            std::span<const Record> records) {
  JsonWriter writer(text);
  writer.BeginObject();
  writer.Key(listKey);
  writer.BeginArray();
  for (const Record& record : records) Object(writer, table, record);
  writer.EndArray();
  writer.EndObject();
  text.Append('\n');
}

// The room a record's object takes, about, for a builder that keeps the
// whole text.
constexpr std::size_t MonsterBytes = 2300;
constexpr std::size_t ItemBytes = 760;

}  // namespace

void RenderMonsterJson(std::span<const MonsterRecord> monsters,
                       TextBuilder& out) {
  Render(out, "monsters", MonsterFields, monsters);
}

void RenderItemJson(std::span<const ItemRecord> items, TextBuilder& out) {
  Render(out, "items", ItemFields, items);
}

std::string RenderMonsterJson(std::span<const MonsterRecord> monsters) {
  TextBuilder text(64 + monsters.size() * MonsterBytes);
  RenderMonsterJson(monsters, text);
  return text.Take();
}

std::string RenderItemJson(std::span<const ItemRecord> items) {
  TextBuilder text(64 + items.size() * ItemBytes);
  RenderItemJson(items, text);
  return text.Take();
}

}  // namespace zt8
