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

// True when no label holds a character that CSV would have to quote or
// HTML to escape: the exports then write them as they are.
constexpr bool LabelsArePlain() {
  constexpr std::string_view special = ",\"\r\n&<>'";
  const auto plain = [&](std::string_view text) {
    return text.find_first_of(special) == std::string_view::npos;
  };
  const auto allPlain = [&](const auto& texts) {
    for (const std::string_view text : texts) {
      if (!plain(text)) return false;
    }
    return true;
  };
  if (!allPlain(CategoryLabels) || !allPlain(StatNames) ||
      !allPlain(ClassInitials) || !allPlain(ItemTags) ||
      !allPlain(GradeMarks)) {
    return false;
  }
  return plain(NoClass) && plain(NoStatBonus) && plain(StatBonusFormat);
}
static_assert(LabelsArePlain());

// The record's number, at the start of an entry of either report.
inline constexpr char IndexFormat[] = "(0x%03X)";

}  // namespace zt8::labels

// The texts the text reports write, in the report's encoding: the labels
// above with what surrounds them in an entry, and the formats of the
// entries' pieces, which only the text reports use. The formats are checked
// against their arguments when compiled (CheckedFormat).
namespace zt8::labels {

template <TextEncoding E>
struct ReportTexts {
  // Shared by both reports.
  static constexpr auto IndexFormat = Encoded<E>(labels::IndexFormat);
  static constexpr auto GradeMarks =
      EncodedEach<E, labels::GradeMarks, "", " ">;
  static constexpr auto ClassInitials = EncodedEach<E, labels::ClassInitials>;
  static constexpr auto NoClass = Encoded<E>(labels::NoClass);

  // MonsterData.txt, in the order of an entry.
  static constexpr auto LevelFormat = Encoded<E>("\nLv:%-u");
  static constexpr auto ExperienceFormat = Encoded<E>(", 経験値:%-u");
  static constexpr auto GoldFormat = Encoded<E>(", ゴールド:%-u");
  static constexpr auto MaxAppearanceFormat = Encoded<E>(" 最大出現数:%-u匹");
  static constexpr auto AttackFormat = Encoded<E>("\n攻撃力:%-u");
  static constexpr auto DefenseFormat = Encoded<E>(", 守備力:%-u");
  static constexpr auto AgilityFormat = Encoded<E>(", すばやさ:%-u");
  static constexpr auto MaxHpFormat = Encoded<E>(", 最大ＨＰ:%-u");
  static constexpr auto MaxMpFormat = Encoded<E>(", 最大ＭＰ:%-u");
  static constexpr auto IntelligenceFormat = Encoded<E>("\n知能:%-u");
  static constexpr auto PatternFormat = Encoded<E>(", パターン:%-u");
  static constexpr auto EvasionFormat = Encoded<E>(", 回避率:%-u");
  static constexpr auto ActionCountFormat = Encoded<E>(", 行動回数:%-u");
  static constexpr auto NaturalRecoveryFormat = Encoded<E>(", 自然回復:%-u");
  static constexpr auto FocusAttackFormat = Encoded<E>(", 集中攻撃:%-u");
  static constexpr auto DropItemLabel = Encoded<E>("\nドロップアイテム名:");
  static constexpr auto DropRateFormat = Encoded<E>(", ドロップ確率:%-u");
  // The resistances: six on the first line, the rest on the second.
  static constexpr auto ResistanceLine = Encoded<E>("\n耐性 ");
  static constexpr auto SecondResistanceLine = Encoded<E>("\n     ");
  static constexpr std::size_t FirstLineResistances = 6;
  static constexpr auto ResistanceLabels =
      EncodedEach<E, labels::ResistanceLabels, "", ":">;
  static constexpr auto PaletteFormat =
      Encoded<E>("\nパレットアクセス番号:%-u");
  static constexpr auto GraphicFormat =
      Encoded<E>(", モンスターグラフィック番号:%-u\n");
  // Each action: its label, its number, then the action and its animation.
  static constexpr auto ActionLabels =
      EncodedEach<E, labels::ActionNumbers, "行動番号">;
  static constexpr auto ActionFormat = Encoded<E>(":%03u");
  static constexpr auto AnimationFormat = Encoded<E>(" (ani:%-u)\n");

  // ItemData.txt, in the order of an entry.
  static constexpr auto CategoryLabels =
      EncodedEach<E, labels::CategoryLabels, "\n", " ">;
  static constexpr auto StatNames = EncodedEach<E, labels::StatNames>;
  static constexpr auto StatBonusFormat = Encoded<E>(labels::StatBonusFormat);
  static constexpr auto NoStatBonus = Encoded<E>(labels::NoStatBonus);
  static constexpr auto EquipLabel = Encoded<E>("\n装備可能: ");
  static constexpr auto UseLabel = Encoded<E>("\n使用可能: ");
  static constexpr auto ItemTags = EncodedEach<E, labels::ItemTags>;
  static constexpr auto BuyingPriceFormat = Encoded<E>("買値:%-lu ");
  static constexpr auto SellingPriceFormat = Encoded<E>("売値:%-lu\n\n");
};

// The Shift-JIS texts, as MonsterData.txt and ItemData.txt are written by
// default.
using Sjis = ReportTexts<TextEncoding::ShiftJis>;

}  // namespace zt8::labels
