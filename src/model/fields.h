// The fields of the two records, one table per record: every use of a field
// (decoding, encoding, the columns of the CSV and JSON exports, the headings
// and cells of the HTML page, comparing two images) goes through these
// tables, so a field is added, or moved, in one place.
//
// An entry is either stored (it has a bit range in the record's bytes) or
// derived (it is computed from the record for the exports: names, labels,
// class lists, the selling price). Every stored field is one contiguous
// little-endian bit range: bit n is bit n % 8 of byte n / 8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "model/records.h"

namespace zt8 {

enum class FieldKind : std::uint8_t {
  // Stored numbers.
  Number,     // a plain number
  Flag,       // one bit: 0 or 1 in CSV, false or true in JSON
  Grade,      // a resistance grade 0..3, shown as its mark
  ClassMask,  // one bit per class
  Action,     // an action number; the entry after it is its animation
  Animation,  // the animation of the action before it
  // Derived from the record.
  Index,          // the record's number
  Name,           // the record's name
  DropItemName,   // the name of the item a monster drops
  CategoryLabel,  // the label of the equipment category, or none
  StatLabel,      // the name of the ability raised, or none
  ClassList,      // the classes of a mask, as initials
  Gender,         // "women", "any" or "men"
  SellingPrice,   // three quarters of the price, rounded down
  StatBonus,      // the ability raised and by how much, as the report says it
  Tags,           // the report's tags of an item
};

// Where an entry appears besides the record's bytes.
enum Appearance : std::uint8_t {
  InExports = 1,  // a CSV column and a JSON key
  OnPage = 2,     // a column of the HTML page, which picks them by key
};

template <typename Record>
struct Field {
  std::string_view key;      // the CSV column and the JSON key
  std::string_view heading;  // the HTML page's heading; empty when not shown
  FieldKind kind;
  std::uint16_t bitOffset;  // of a stored field, in the record's bytes
  std::uint8_t bitWidth;    // 0 for a derived entry
  std::uint32_t min;        // the stored values allowed, min..max
  std::uint32_t max;
  std::uint8_t appearance;  // Appearance bits
  // The stored value; for a derived entry the value it is derived from (the
  // mask of a class list, the category of its label, ...).
  std::uint32_t (*get)(const Record&);
  // Sets a stored value (in range); null for a derived entry.
  void (*set)(Record&, std::uint32_t);
  // The text of a name entry; null for others.
  const Name& (*text)(const Record&);
  // Of a derived entry: the keys of the stored entries it is made from,
  // separated by spaces (a change of any of them changes it); empty for the
  // others, and for the record's number and name.
  std::string_view from = {};

  constexpr bool Stored() const { return bitWidth != 0; }
};

namespace fields {

template <typename Record, typename Value>
Record RecordOf(Value Record::*);

// Accessors of a member, or of element I of an array member.
template <auto Member>
constexpr std::uint32_t Get(const decltype(RecordOf(Member))& record) {
  return static_cast<std::uint32_t>(record.*Member);
}
template <auto Member>
constexpr void Set(decltype(RecordOf(Member))& record, std::uint32_t value) {
  using Value = std::remove_reference_t<decltype(record.*Member)>;
  record.*Member = static_cast<Value>(value);
}
template <auto Member, std::size_t I>
constexpr std::uint32_t GetAt(const decltype(RecordOf(Member))& record) {
  return static_cast<std::uint32_t>((record.*Member)[I]);
}
template <auto Member, std::size_t I>
constexpr void SetAt(decltype(RecordOf(Member))& record, std::uint32_t value) {
  using Value = std::remove_reference_t<decltype((record.*Member)[I])>;
  (record.*Member)[I] = static_cast<Value>(value);
}
template <auto Member>
constexpr const Name& TextOf(const decltype(RecordOf(Member))& record) {
  return record.*Member;
}

constexpr std::uint32_t Widest(std::uint8_t width) {
  return width >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1;
}

// A stored field of bits offset .. offset + width - 1, any value of them
// allowed.
template <auto Member>
constexpr auto Stored(std::string_view key, std::string_view heading,
                      FieldKind kind, std::uint16_t offset, std::uint8_t width,
                      std::uint8_t appearance = InExports | OnPage) {
  using Record = decltype(RecordOf(Member));
  return Field<Record>{
      key,           heading,    kind,         offset,       width,  0,
      Widest(width), appearance, &Get<Member>, &Set<Member>, nullptr};
}
template <auto Member, std::size_t I>
constexpr auto StoredAt(std::string_view key, std::string_view heading,
                        FieldKind kind, std::uint16_t offset,
                        std::uint8_t width,
                        std::uint8_t appearance = InExports | OnPage) {
  using Record = decltype(RecordOf(Member));
  return Field<Record>{key,
                       heading,
                       kind,
                       offset,
                       width,
                       0,
                       Widest(width),
                       appearance,
                       &GetAt<Member, I>,
                       &SetAt<Member, I>,
                       nullptr};
}
// A derived entry, computed from the value of `Member`, made from the
// stored entries `from`.
template <auto Member>
constexpr auto Derived(std::string_view key, std::string_view heading,
                       FieldKind kind, std::string_view from,
                       std::uint8_t appearance = InExports | OnPage) {
  using Record = decltype(RecordOf(Member));
  return Field<Record>{key, heading,    kind,         0,       0,       0,
                       0,   appearance, &Get<Member>, nullptr, nullptr, from};
}
// A name entry; a name looked up by a stored number is made `from` it.
template <auto Member>
constexpr auto NameText(std::string_view key, std::string_view heading,
                        FieldKind kind, std::string_view from = {}) {
  using Record = decltype(RecordOf(Member));
  return Field<Record>{
      key,     heading,         kind, 0, 0, 0, 0, InExports | OnPage, nullptr,
      nullptr, &TextOf<Member>, from};
}

inline constexpr std::uint32_t SellingPriceOf(const ItemRecord& item) {
  return item.price * 3u >> 2;
}

using M = MonsterRecord;
using I = ItemRecord;
using K = FieldKind;

}  // namespace fields

// The 37 bytes of a monster, in the order of the exports' columns. Bits no
// entry names (byte 23, bits 0-3 of byte 28, bit 0 and bits 5-7 of byte 36)
// are not read.
inline constexpr auto MonsterFields = [] {
  using namespace fields;
  return std::to_array<Field<MonsterRecord>>({
      Derived<&M::index>("index", "番号", K::Index, ""),
      Stored<&M::nameId>("nameId", "名前ID", K::Number, 0, 16),
      NameText<&M::name>("name", "名前", K::Name),
      Stored<&M::level>("level", "Lv", K::Number, 16, 6),
      Stored<&M::experience>("experience", "経験値", K::Number, 24, 16),
      Stored<&M::gold>("gold", "ゴールド", K::Number, 40, 10),
      Stored<&M::maxAppearance>("maxAppearance", "最大出現数", K::Number, 289,
                                4),
      Stored<&M::attack>("attack", "攻撃力", K::Number, 50, 10),
      Stored<&M::defense>("defense", "守備力", K::Number, 60, 10),
      Stored<&M::agility>("agility", "すばやさ", K::Number, 80, 8),
      Stored<&M::maxHp>("maxHp", "最大ＨＰ", K::Number, 272, 16),
      Stored<&M::maxMp>("maxMp", "最大ＭＰ", K::Number, 88, 8),
      Stored<&M::intelligence>("intelligence", "知能", K::Number, 228, 2),
      Stored<&M::pattern>("pattern", "パターン", K::Number, 230, 2),
      Stored<&M::evasion>("evasion", "回避率", K::Number, 232, 3),
      Stored<&M::actionCount>("actionCount", "行動回数", K::Number, 238, 2),
      Stored<&M::naturalRecovery>("naturalRecovery", "自然回復", K::Number, 240,
                                  2),
      Stored<&M::focusAttack>("focusAttack", "集中攻撃", K::Number, 242, 2),
      Stored<&M::dropItemId>("dropItemId", "ドロップ番号", K::Number, 96, 8),
      NameText<&M::dropItemName>("dropItemName", "ドロップアイテム名",
                                 K::DropItemName, "dropItemId"),
      Stored<&M::dropRate>("dropRate", "ドロップ確率", K::Number, 235, 3),
      // The fourteen resistances: the label is both key and heading.
      StoredAt<&M::resistances, 0>("炎", "炎", K::Grade, 244, 2),
      StoredAt<&M::resistances, 1>("氷", "氷", K::Grade, 246, 2),
      StoredAt<&M::resistances, 2>("バ", "バ", K::Grade, 248, 2),
      StoredAt<&M::resistances, 3>("デ", "デ", K::Grade, 250, 2),
      StoredAt<&M::resistances, 4>("死", "死", K::Grade, 252, 2),
      StoredAt<&M::resistances, 5>("砕", "砕", K::Grade, 254, 2),
      StoredAt<&M::resistances, 6>("眠", "眠", K::Grade, 256, 2),
      StoredAt<&M::resistances, 7>("封", "封", K::Grade, 258, 2),
      StoredAt<&M::resistances, 8>("減", "減", K::Grade, 260, 2),
      StoredAt<&M::resistances, 9>("幻", "幻", K::Grade, 262, 2),
      StoredAt<&M::resistances, 10>("吸", "吸", K::Grade, 264, 2),
      StoredAt<&M::resistances, 11>("乱", "乱", K::Grade, 266, 2),
      StoredAt<&M::resistances, 12>("遅", "遅", K::Grade, 268, 2),
      StoredAt<&M::resistances, 13>("光", "光", K::Grade, 270, 2),
      Stored<&M::paletteNumber>("paletteNumber", "パレット番号", K::Number, 70,
                                10),
      Stored<&M::graphicNumber>("graphicNumber", "グラフィック番号", K::Number,
                                104, 8),
      // Eight actions of 9 bits from bit 112, their animations of 4 bits
      // from bit 192; on the page each action's cell shows its animation.
      StoredAt<&M::actions, 0>("action1", "行動１", K::Action, 112, 9),
      StoredAt<&M::actionAnims, 0>("animation1", "", K::Animation, 192, 4,
                                   InExports),
      StoredAt<&M::actions, 1>("action2", "行動２", K::Action, 121, 9),
      StoredAt<&M::actionAnims, 1>("animation2", "", K::Animation, 196, 4,
                                   InExports),
      StoredAt<&M::actions, 2>("action3", "行動３", K::Action, 130, 9),
      StoredAt<&M::actionAnims, 2>("animation3", "", K::Animation, 200, 4,
                                   InExports),
      StoredAt<&M::actions, 3>("action4", "行動４", K::Action, 139, 9),
      StoredAt<&M::actionAnims, 3>("animation4", "", K::Animation, 204, 4,
                                   InExports),
      StoredAt<&M::actions, 4>("action5", "行動５", K::Action, 148, 9),
      StoredAt<&M::actionAnims, 4>("animation5", "", K::Animation, 208, 4,
                                   InExports),
      StoredAt<&M::actions, 5>("action6", "行動６", K::Action, 157, 9),
      StoredAt<&M::actionAnims, 5>("animation6", "", K::Animation, 212, 4,
                                   InExports),
      StoredAt<&M::actions, 6>("action7", "行動７", K::Action, 166, 9),
      StoredAt<&M::actionAnims, 6>("animation7", "", K::Animation, 216, 4,
                                   InExports),
      StoredAt<&M::actions, 7>("action8", "行動８", K::Action, 175, 9),
      StoredAt<&M::actionAnims, 7>("animation8", "", K::Animation, 220, 4,
                                   InExports),
  });
}();

// The 19 bytes of an item, in the order of the exports' columns. Bits no
// entry names (bits 0-6 of byte 9, bits 1-7 of byte 14, bytes 15-18) are
// not read.
inline constexpr auto ItemFields = [] {
  using namespace fields;
  return std::to_array<Field<ItemRecord>>({
      Derived<&I::index>("index", "番号", K::Index, ""),
      Stored<&I::nameId>("nameId", "名前ID", K::Number, 0, 16),
      NameText<&I::name>("name", "名前", K::Name),
      Stored<&I::category>("category", "", K::Number, 16, 8, InExports),
      Derived<&I::category>("categoryLabel", "種類", K::CategoryLabel,
                            "category"),
      Stored<&I::statType>("statType", "", K::Number, 24, 8, InExports),
      Derived<&I::statType>("statLabel", "", K::StatLabel, "statType",
                            InExports),
      Stored<&I::statValue>("statValue", "", K::Number, 32, 16, InExports),
      Derived<&I::statType>("statBonus", "上昇能力", K::StatBonus,
                            "statType statValue", OnPage),
      Stored<&I::equipMask>("equipMask", "", K::ClassMask, 48, 9, InExports),
      Derived<&I::equipMask>("equipClasses", "装備可能", K::ClassList,
                             "equipMask"),
      Stored<&I::useMask>("useMask", "", K::ClassMask, 104, 9, InExports),
      Derived<&I::useMask>("useClasses", "使用可能", K::ClassList, "useMask"),
      Stored<&I::reusable>("reusable", "", K::Flag, 57, 1, InExports),
      Stored<&I::sellable>("sellable", "", K::Flag, 58, 1, InExports),
      Stored<&I::valuable>("valuable", "", K::Flag, 59, 1, InExports),
      Stored<&I::cursed>("cursed", "", K::Flag, 60, 1, InExports),
      Stored<&I::genderLimit>("genderLimit", "", K::Number, 61, 2, InExports),
      Derived<&I::genderLimit>("gender", "", K::Gender, "genderLimit",
                               InExports),
      Stored<&I::sortable>("sortable", "", K::Flag, 63, 1, InExports),
      Stored<&I::eventItem>("eventItem", "", K::Flag, 79, 1, InExports),
      Derived<&I::genderLimit>(
          "tags", "特性", K::Tags,
          "reusable sellable valuable cursed genderLimit sortable eventItem",
          OnPage),
      Stored<&I::price>("price", "買値", K::Number, 80, 24),
      Field<ItemRecord>{"sellingPrice", "売値", K::SellingPrice, 0, 0, 0, 0,
                        InExports | OnPage, &SellingPriceOf, nullptr, nullptr,
                        "price"},
  });
}();

// The index of the entry with `key` in `table`; the table's size when none.
template <typename Record, std::size_t N>
constexpr std::size_t FieldIndex(const std::array<Field<Record>, N>& table,
                                 std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i].key == key) return i;
  }
  return N;
}

// True when `key` is one of the keys of `field.from`.
template <typename Record>
constexpr bool MadeFrom(const Field<Record>& field, std::string_view key) {
  std::string_view rest = field.from;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    if (rest.substr(0, space) == key) return true;
    rest = space == std::string_view::npos ? std::string_view()
                                           : rest.substr(space + 1);
  }
  return false;
}

// Every key a derived entry is made from names a stored entry of the table.
template <typename Record, std::size_t N>
constexpr bool SourcesAreStored(const std::array<Field<Record>, N>& table) {
  for (const Field<Record>& field : table) {
    std::string_view rest = field.from;
    while (!rest.empty()) {
      const std::size_t space = rest.find(' ');
      const std::size_t at = FieldIndex(table, rest.substr(0, space));
      if (field.Stored() || at == N || !table[at].Stored()) return false;
      rest = space == std::string_view::npos ? std::string_view()
                                             : rest.substr(space + 1);
    }
  }
  return true;
}
static_assert(SourcesAreStored(MonsterFields) && SourcesAreStored(ItemFields));

}  // namespace zt8
