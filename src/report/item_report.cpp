/*
 * Writes one item's entry of the text report, in the order the reader sees it: number, name,
 * equipment details, users, tags and the two prices. The text is made by one template for both
 * encodings, which takes its labels and formats from the set of the chosen encoding.
 */
#include "report/item_report.h"

#include "report/labels.h"
#include "report/report_format.h"

namespace zt8 {
namespace {

template <TextEncoding Encoding>
void AppendTags(const ItemRecord& record, TextBuilder& entry) {
  using sjis = labels::ReportTexts<Encoding>;
  // The size before and after tells whether a tag was written, so an item without tags gets no
  // blank line here.
  const std::size_t before = entry.size();
  for (std::size_t tag = 0; tag < labels::ItemTagCount; ++tag) {
    if (labels::HasTag(record, static_cast<labels::ItemTag>(tag))) {
      entry.Append(sjis::ItemTags[tag].view());
    }
  }
  if (entry.size() != before) {
    entry.Append('\n');
  }
}

}  // namespace

template <TextEncoding Encoding>
void WriteItemEntryIn(const ItemRecord& record, TextBuilder& entry) {
  using sjis = labels::ReportTexts<Encoding>;  // the report's texts
  AppendFormat(entry, sjis::IndexFormat, static_cast<unsigned>(record.index));
  AppendName<Encoding>(record.name, entry);
  // An item whose category has no label gets neither stat bonus nor equipment mask, only the mask
  // of those who can use it.
  if (record.category < sjis::CategoryLabels.size()) {
    entry.Append(sjis::CategoryLabels[record.category].view());
    FormatStatBonusIn<Encoding>(record.statType, record.statValue, entry);
    entry.Append(sjis::EquipLabel.view());
    FormatClassMaskIn<Encoding>(record.equipMask, entry);
  }
  entry.Append(sjis::UseLabel.view());
  FormatClassMaskIn<Encoding>(record.useMask, entry);
  entry.Append('\n');
  AppendTags<Encoding>(record, entry);
  AppendFormat(entry, sjis::BuyingPriceFormat,
               static_cast<unsigned long>(record.price));
  AppendFormat(entry, sjis::SellingPriceFormat,
               static_cast<unsigned long>(fields::SellingPriceOf(record)));
}

// The header only declares the template, so each encoding that callers use has to be instantiated
// here.
template void WriteItemEntryIn<TextEncoding::ShiftJis>(const ItemRecord&,
                                                       TextBuilder&);
template void WriteItemEntryIn<TextEncoding::Utf8>(const ItemRecord&,
                                                   TextBuilder&);

void WriteItemEntry(const ItemRecord& record, std::string& entry) {
  TextBuilder text(1024);
  WriteItemEntryIn<TextEncoding::ShiftJis>(record, text);
  entry += text.Take();
}

}  // namespace zt8
