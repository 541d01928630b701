#include "report/item_report.h"

#include "report/labels.h"
#include "report/report_format.h"

namespace zt8 {
namespace {

namespace sjis = labels::sjis;

void AppendTags(const ItemRecord& record, std::string& entry) {
  const std::size_t before = entry.size();
  for (std::size_t tag = 0; tag < labels::ItemTagCount; ++tag) {
    if (labels::HasTag(record, static_cast<labels::ItemTag>(tag))) {
      entry += sjis::ItemTags[tag].view();
    }
  }
  if (entry.size() != before) {
    entry += '\n';
  }
}

}  // namespace

void WriteItemEntry(const ItemRecord& record, std::string& entry) {
  AppendFormat(entry, sjis::IndexFormat, static_cast<unsigned>(record.index));
  entry += record.name.data();
  if (record.category < sjis::CategoryLabels.size()) {
    entry += sjis::CategoryLabels[record.category].view();
    FormatStatBonus(record.statType, record.statValue, entry);
    entry += sjis::EquipLabel.view();
    FormatClassMask(record.equipMask, entry);
  }
  entry += sjis::UseLabel.view();
  FormatClassMask(record.useMask, entry);
  entry += '\n';
  AppendTags(record, entry);
  AppendFormat(entry, sjis::BuyingPriceFormat,
               static_cast<unsigned long>(record.price));
  AppendFormat(entry, sjis::SellingPriceFormat,
               static_cast<unsigned long>(fields::SellingPriceOf(record)));
}

}  // namespace zt8
