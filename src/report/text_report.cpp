#include "report/text_report.h"

#include "report/item_report.h"
#include "report/monster_report.h"
#include "report/utf8.h"

namespace zt8 {
namespace {

// About the size of an entry with long names; enough that a whole report is
// built without the text being moved.
constexpr std::size_t MonsterEntrySize = 720;
constexpr std::size_t ItemEntrySize = 200;

template <typename Record, typename WriteEntry>
TextReport Render(std::span<const Record> records, TextEncoding encoding,
                  std::size_t entrySize, WriteEntry writeEntry) {
  TextReport report;
  report.entryEnds.reserve(records.size());
  report.bytes.reserve(records.size() * entrySize);
  std::string entry;
  for (const Record& record : records) {
    if (encoding == TextEncoding::ShiftJis) {
      writeEntry(record, report.bytes);
    } else {
      entry.clear();
      writeEntry(record, entry);
      AppendUtf8(report.bytes, entry);  // converted in place
    }
    report.entryEnds.push_back(report.bytes.size());
  }
  return report;
}

}  // namespace

TextReport RenderMonsterText(std::span<const MonsterRecord> monsters,
                             TextEncoding encoding) {
  return Render(monsters, encoding, MonsterEntrySize, WriteMonsterEntry);
}

TextReport RenderItemText(std::span<const ItemRecord> items,
                          TextEncoding encoding) {
  return Render(items, encoding, ItemEntrySize, WriteItemEntry);
}

}  // namespace zt8
