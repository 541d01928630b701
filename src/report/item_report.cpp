#include "report/item_report.h"

#include <array>

#include "report/report_format.h"

namespace zt8 {
namespace {

// Labels of the equipment categories 0..4.
constexpr std::array<const char*, 5> CategoryLabels = {
    "\n\x95\x90\x8A\xED ",          // 武器
    "\n\x8A\x5A ",                  // 鎧
    "\n\x8F\x82 ",                  // 盾
    "\n\x8A\x95 ",                  // 兜
    "\n\x91\x95\x8F\xFC\x95\x69 ",  // 装飾品
};

// "\n装備可能: "
constexpr char EquipLabel[] = "\n\x91\x95\x94\xF5\x89\xC2\x94\x5C: ";
// "\n使用可能: "
constexpr char UseLabel[] = "\n\x8E\x67\x97\x70\x89\xC2\x94\x5C: ";

// "(女性専用)"
constexpr char WomenOnlyTag[] = "(\x8F\x97\x90\xAB\x90\xEA\x97\x70)";
// "(男性専用)"
constexpr char MenOnlyTag[] = "(\x92\x6A\x90\xAB\x90\xEA\x97\x70)";
// "(消耗品)"
constexpr char ConsumableTag[] = "(\x8F\xC1\x96\xD5\x95\x69)";
// "(売却不可)"
constexpr char NotSellableTag[] = "(\x94\x84\x8B\x70\x95\x73\x89\xC2)";
// "(貴重品)"
constexpr char ValuableTag[] = "(\x8B\x4D\x8F\x64\x95\x69)";
// "(呪い)"
constexpr char CursedTag[] = "(\x8E\xF4\x82\xA2)";
// "(道具整理非対象)"
constexpr char NotSortableTag[] =
    "(\x93\xB9\x8B\xEF\x90\xAE\x97\x9D\x94\xF1\x91\xCE\x8F\xDB)";
// "(イベントアイテム)"
constexpr char EventItemTag[] =
    "(\x83\x43\x83\x78\x83\x93\x83\x67\x83\x41\x83\x43\x83\x65\x83\x80)";

// "買値:%-lu "
constexpr char BuyingPriceFormat[] = "\x94\x83\x92\x6C:%-lu ";
// "売値:%-lu\n\n"
constexpr char SellingPriceFormat[] = "\x94\x84\x92\x6C:%-lu\n\n";

void AppendTags(const ItemRecord& record, std::string& entry) {
  const std::size_t before = entry.size();
  if (record.genderLimit == 1) {
    entry += WomenOnlyTag;
  } else if (record.genderLimit == 0 || record.genderLimit == 3) {
    entry += MenOnlyTag;
  }
  if (record.reusable == 0) entry += ConsumableTag;
  if (record.sellable == 0) entry += NotSellableTag;
  if (record.valuable == 1) entry += ValuableTag;
  if (record.cursed == 1) entry += CursedTag;
  if (record.sortable == 0) entry += NotSortableTag;
  if (record.eventItem == 1) entry += EventItemTag;
  if (entry.size() != before) {
    entry += '\n';
  }
}

}  // namespace

void WriteItemEntry(const ItemRecord& record, std::string& entry) {
  AppendFormat(entry, "(0x%03X)", static_cast<unsigned>(record.index));
  entry += record.name.data();
  if (record.category < CategoryLabels.size()) {
    entry += CategoryLabels[record.category];
    FormatStatBonus(record.statType, record.statValue, entry);
    entry += EquipLabel;
    FormatClassMask(record.equipMask, entry);
  }
  entry += UseLabel;
  FormatClassMask(record.useMask, entry);
  entry += '\n';
  AppendTags(record, entry);
  const std::uint32_t sellingPrice = record.price * 3u >> 2;
  AppendFormat(entry, BuyingPriceFormat,
               static_cast<unsigned long>(record.price));
  AppendFormat(entry, SellingPriceFormat,
               static_cast<unsigned long>(sellingPrice));
}

}  // namespace zt8
