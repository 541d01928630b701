#include "report/json_report.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/fields.h"
#include "report/export_fields.h"
#include "report/json_writer.h"
#include "report/report_format.h"
#include "report/table_walk.h"
#include "report/utf8.h"

namespace zt8 {
namespace {

// A record's object, as the writer lays it out: constant pieces of text
// (keys, brackets, indents, the resistances' labels) with the value of an
// entry after each but the last, in the order of the table. Made once for
// a table, by walking it; each record is then its pieces and values in
// turn, which costs a copy and a value each instead of laying the object
// out again.
//
// A list of class initials is laid out the same way: each initial as the
// first element and as a later one, and the end of a list that has any.
struct ClassListLayout {
  std::array<std::string, ClassCount> first;
  std::array<std::string, ClassCount> later;
  std::string end;
};

struct Step {
  std::string before;  // the text before the value
  // The layout of the value's class list, if it is one.
  std::unique_ptr<const ClassListLayout> classes;
};
using Layout = std::vector<Step>;

// The layout of a class list that is the value of a member `depth` levels
// deep.
std::unique_ptr<const ClassListLayout> ClassListLayoutAt(unsigned depth) {
  auto layout = std::make_unique<ClassListLayout>();
  TextBuilder text(256);
  for (std::size_t bit = 0; bit < ClassCount; ++bit) {
    JsonWriter writer(text, depth);
    writer.BeginArray();
    (void)text.Take();  // the bracket
    writer.String(exports::ClassInitials[bit]);
    layout->first[bit] = text.Take();
    writer.String(exports::ClassInitials[bit]);
    layout->later[bit] = text.Take();
    writer.EndArray();
    layout->end = text.Take();
  }
  return layout;
}

// The object of a record of `table`: `value(field)` is called where the
// value of an entry goes. The resistances are gathered into one list of
// {"label", "grade"} where the first of them stands, and the actions into
// one list of {"action", "animation"} where the first action stands.
template <typename Record, std::size_t N, typename Value>
void Object(JsonWriter& writer, const std::array<Field<Record>, N>& table,
            Value value) {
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
        value(table[g]);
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
        value(table[a]);
        writer.Key("animation");
        value(table[a + 1]);
        writer.EndObject();
      }
      writer.EndArray();
      continue;
    }
    if (field.kind == FieldKind::Animation) continue;  // with its action
    writer.Key(field.key);
    value(field);
  }
  writer.EndObject();
}

// The layout of an object of `table`, an element of the list of records
// (two levels deep).
template <typename Record, std::size_t N>
Layout LayoutOf(const std::array<Field<Record>, N>& table) {
  Layout layout;
  TextBuilder text(4096);
  JsonWriter writer(text, 2);
  Object(writer, table, [&](const Field<Record>& field) {
    layout.push_back({text.Take(), field.kind == FieldKind::ClassList
                                       ? ClassListLayoutAt(writer.depth())
                                       : nullptr});
    writer.Placed();
  });
  layout.push_back({text.Take(), nullptr});
  return layout;
}

void OptionalString(TextBuilder& text, std::optional<std::string_view> label) {
  if (label) {
    AppendJsonString(text, *label);
  } else {
    text.Append("null");
  }
}

// A name, converted to UTF-8 on the stack.
void NameString(TextBuilder& text, const Name& name) {
  char utf8[3 * NameSize];
  const std::string_view sjis = NameBytes(name);
  AppendJsonString(
      text, std::string_view(
                utf8, static_cast<std::size_t>(PutUtf8(sjis, utf8) - utf8)));
}

// A class list, as its layout has it.
void ClassList(TextBuilder& text, const ClassListLayout& layout,
               std::uint32_t mask) {
  text.Append('[');
  bool any = false;
  for (std::size_t bit = 0; bit < ClassCount; ++bit) {
    if ((mask >> bit & 1) == 0) continue;
    text.Append(any ? layout.later[bit] : layout.first[bit]);
    any = true;
  }
  text.Append(any ? std::string_view(layout.end) : "]");
}

// The value of entry I of the table, as the field's kind writes it (a
// class list as its step of the layout has it).
template <const auto& Table, std::size_t I, typename Record>
void Value(TextBuilder& text, const Step& step, const Record& record) {
  constexpr const Field<Record>& field = Table[I];
  // The stored value, or the one a derived entry is made from; none for a
  // name.
  const auto value = [&record] { return field.get(record); };
  switch (field.kind) {
    case FieldKind::Name:
    case FieldKind::DropItemName:
      NameString(text, field.text(record));
      return;
    case FieldKind::Flag:
      text.Append(value() != 0 ? std::string_view("true") : "false");
      return;
    case FieldKind::CategoryLabel:
      OptionalString(
          text, exports::CategoryLabel(static_cast<std::uint8_t>(value())));
      return;
    case FieldKind::StatLabel:
      OptionalString(text,
                     exports::StatLabel(static_cast<std::uint8_t>(value())));
      return;
    case FieldKind::ClassList:
      ClassList(text, *step.classes, value());
      return;
    case FieldKind::Gender:
      AppendJsonString(text,
                       exports::GenderWord(static_cast<std::uint8_t>(value())));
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
      text.Number(value());
      return;
  }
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

// Every entry of a list of resistances or actions is in the exports: the
// values of an object then come in the table's order, its entries in the
// exports one after another.
template <typename Record, std::size_t N>
constexpr bool ListsShown(const std::array<Field<Record>, N>& table) {
  for (const Field<Record>& field : table) {
    const bool listed = field.kind == FieldKind::Grade ||
                        field.kind == FieldKind::Action ||
                        field.kind == FieldKind::Animation;
    if (listed && (field.appearance & InExports) == 0) return false;
  }
  return true;
}
static_assert(ListsShown(MonsterFields) && ListsShown(ItemFields),
              "the lists' entries are all in the exports");

template <const auto& Table, typename Record>
void Render(TextBuilder& text, std::string_view listKey,
            std::span<const Record> records) {
  static const Layout layout = LayoutOf(Table);
  JsonWriter writer(text);
  writer.BeginObject();
  writer.Key(listKey);
  writer.BeginArray();
  for (const Record& record : records) {
    writer.Placed();
    const Step* step = layout.data();
    ForEachPlace<Table.size()>([&](auto place) {
      constexpr std::size_t i = decltype(place)::value;
      if constexpr ((Table[i].appearance & InExports) != 0) {
        text.AppendShort(step->before);
        Value<Table, i>(text, *step, record);
        ++step;
      }
    });
    text.AppendShort(step->before);
  }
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
  Render<MonsterFields>(out, "monsters", monsters);
}

void RenderItemJson(std::span<const ItemRecord> items, TextBuilder& out) {
  Render<ItemFields>(out, "items", items);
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
