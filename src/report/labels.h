// Every text of the reports besides the records' names, written once in
// UTF-8. The exports use the labels as they are; the text reports use the
// Shift-JIS forms below (namespace sjis), made from them when the program is
// compiled. The characters of these texts must be in the code page 932
// table: generators/gen_utf8_table.py reads this file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/fields.h"
#include "model/records.h"
#include "report/shift_jis.h"

namespace zt8::labels {

// The marks of the resistance grades 0..3.
inline constexpr std::array<std::string_view, 4> GradeMarks = {"×", "△", "○",
                                                               "◎"};

// The labels of the resistances, by index into MonsterRecord::resistances:
// the keys of the monster table's grade entries, each placed by the
// resistance its entry reads.
inline constexpr std::array<std::string_view, ResistanceCount>
    ResistanceLabels = [] {
      MonsterRecord probe{};
      for (std::size_t r = 0; r < ResistanceCount; ++r) {
        probe.resistances[r] = static_cast<std::uint8_t>(r + 1);
      }
      std::array<std::string_view, ResistanceCount> labels{};
      for (const Field<MonsterRecord>& field : MonsterFields) {
        if (field.kind != FieldKind::Grade) continue;
        const std::uint32_t r = field.get(probe) - 1;
        if (r >= ResistanceCount || !labels[r].empty()) {
          throw "two grade entries read the same resistance";
        }
        labels[r] = field.key;
      }
      for (const std::string_view label : labels) {
        if (label.empty()) throw "a resistance has no grade entry";
      }
      return labels;
    }();

// The initials of the classes, by bit number of a class mask, and the mark
// of a class a mask leaves out.
inline constexpr std::array<std::string_view, ClassCount> ClassInitials = {
    "勇", "戦", "魔", "僧", "武", "賢", "商", "遊", "盗"};
inline constexpr char NoClass[] = "・";

// The equipment categories 0..4.
inline constexpr std::array<std::string_view, 5> CategoryLabels = {
    "武器", "鎧", "盾", "兜", "装飾品"};

// The abilities an item raises, by statType 1..6; the amount follows the
// name. An item that raises none says so instead.
inline constexpr std::array<std::string_view, 6> StatNames = {
    "攻撃力", "すばやさ", "守備力", "賢さ", "運", "体力"};
inline constexpr char StatBonusFormat[] = ":+%-u";
inline constexpr char NoStatBonus[] = "(上昇能力値なし)";

// The tags of an item, in the order ItemData.txt shows them; HasTag tells
// which an item has.
enum ItemTag : std::uint8_t {
  WomenOnly,
  MenOnly,
  Consumable,
  NotSellable,
  Valuable,
  Cursed,
  NotSortable,
  EventItem,
  ItemTagCount
};
inline constexpr std::array<std::string_view, ItemTagCount> ItemTags = {
    "(女性専用)", "(男性専用)", "(消耗品)",         "(売却不可)",
    "(貴重品)",   "(呪い)",     "(道具整理非対象)", "(イベントアイテム)"};

constexpr bool HasTag(const ItemRecord& item, ItemTag tag) {
  switch (tag) {
    case WomenOnly:
      return item.genderLimit == 1;
    case MenOnly:
      return item.genderLimit == 0 || item.genderLimit == 3;
    case Consumable:
      return item.reusable == 0;
    case NotSellable:
      return item.sellable == 0;
    case Valuable:
      return item.valuable == 1;
    case Cursed:
      return item.cursed == 1;
    case NotSortable:
      return item.sortable == 0;
    case EventItem:
      return item.eventItem == 1;
    case ItemTagCount:
      break;
  }
  return false;
}

// The number of an action in a monster entry, 1..8 as full-width digits.
inline constexpr std::array<std::string_view, ActionCount> ActionNumbers = {
    "１", "２", "３", "４", "５", "６", "７", "８"};

// The record's number, at the start of an entry of either report.
inline constexpr char IndexFormat[] = "(0x%03X)";

}  // namespace zt8::labels

// The Shift-JIS forms the text reports write: the labels above with what
// surrounds them in an entry, and the formats of the entries' pieces, which
// only the text reports use. The formats are checked against their
// arguments when compiled (CheckedFormat).
namespace zt8::labels::sjis {

// Shared by both reports.
inline constexpr auto IndexFormat = ShiftJis(labels::IndexFormat);
inline constexpr auto GradeMarks = ShiftJisEach<labels::GradeMarks, "", " ">;
inline constexpr auto ClassInitials = ShiftJisEach<labels::ClassInitials>;
inline constexpr auto NoClass = ShiftJis(labels::NoClass);

// MonsterData.txt, in the order of an entry.
inline constexpr auto LevelFormat = ShiftJis("\nLv:%-u");
inline constexpr auto ExperienceFormat = ShiftJis(", 経験値:%-u");
inline constexpr auto GoldFormat = ShiftJis(", ゴールド:%-u");
inline constexpr auto MaxAppearanceFormat = ShiftJis(" 最大出現数:%-u匹");
inline constexpr auto AttackFormat = ShiftJis("\n攻撃力:%-u");
inline constexpr auto DefenseFormat = ShiftJis(", 守備力:%-u");
inline constexpr auto AgilityFormat = ShiftJis(", すばやさ:%-u");
inline constexpr auto MaxHpFormat = ShiftJis(", 最大ＨＰ:%-u");
inline constexpr auto MaxMpFormat = ShiftJis(", 最大ＭＰ:%-u");
inline constexpr auto IntelligenceFormat = ShiftJis("\n知能:%-u");
inline constexpr auto PatternFormat = ShiftJis(", パターン:%-u");
inline constexpr auto EvasionFormat = ShiftJis(", 回避率:%-u");
inline constexpr auto ActionCountFormat = ShiftJis(", 行動回数:%-u");
inline constexpr auto NaturalRecoveryFormat = ShiftJis(", 自然回復:%-u");
inline constexpr auto FocusAttackFormat = ShiftJis(", 集中攻撃:%-u");
inline constexpr auto DropItemLabel = ShiftJis("\nドロップアイテム名:");
inline constexpr auto DropRateFormat = ShiftJis(", ドロップ確率:%-u");
// The resistances: six on the first line, the rest on the second.
inline constexpr auto ResistanceLine = ShiftJis("\n耐性 ");
inline constexpr auto SecondResistanceLine = ShiftJis("\n     ");
inline constexpr std::size_t FirstLineResistances = 6;
inline constexpr auto ResistanceLabels =
    ShiftJisEach<labels::ResistanceLabels, "", ":">;
inline constexpr auto PaletteFormat = ShiftJis("\nパレットアクセス番号:%-u");
inline constexpr auto GraphicFormat =
    ShiftJis(", モンスターグラフィック番号:%-u\n");
// Each action: its label, its number, then the action and its animation.
inline constexpr auto ActionLabels =
    ShiftJisEach<labels::ActionNumbers, "行動番号">;
inline constexpr auto ActionFormat = ShiftJis(":%03u");
inline constexpr auto AnimationFormat = ShiftJis(" (ani:%-u)\n");

// ItemData.txt, in the order of an entry.
inline constexpr auto CategoryLabels =
    ShiftJisEach<labels::CategoryLabels, "\n", " ">;
inline constexpr auto StatNames = ShiftJisEach<labels::StatNames>;
inline constexpr auto StatBonusFormat = ShiftJis(labels::StatBonusFormat);
inline constexpr auto NoStatBonus = ShiftJis(labels::NoStatBonus);
inline constexpr auto EquipLabel = ShiftJis("\n装備可能: ");
inline constexpr auto UseLabel = ShiftJis("\n使用可能: ");
inline constexpr auto ItemTags = ShiftJisEach<labels::ItemTags>;
inline constexpr auto BuyingPriceFormat = ShiftJis("買値:%-lu ");
inline constexpr auto SellingPriceFormat = ShiftJis("売値:%-lu\n\n");

}  // namespace zt8::labels::sjis
