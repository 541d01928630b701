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

// Each entry is written straight into the report, in its encoding: in
// UTF-8 only the names are converted, every other text having been made in
// UTF-8 when the program was compiled. A UTF-8 entry is at most 1.5 times
// its Shift-JIS size.
template <typename Record, typename WriteShiftJis, typename WriteUtf8>
TextReport Render(std::span<const Record> records, TextEncoding encoding,
                  std::size_t entrySize, WriteShiftJis writeShiftJis,
                  WriteUtf8 writeUtf8) {
  TextReport report;
  report.entryEnds.reserve(records.size());
  const bool utf8 = encoding == TextEncoding::Utf8;
  TextBuilder text(records.size() * entrySize * (utf8 ? 3 : 2) / 2);
  for (const Record& record : records) {
    if (utf8) {
      writeUtf8(record, text);
    } else {
      writeShiftJis(record, text);
    }
    report.entryEnds.push_back(text.size());
  }
  report.bytes = text.Take();
  return report;
}

}  // namespace

TextReport RenderMonsterText(std::span<const MonsterRecord> monsters,
                             TextEncoding encoding) {
  return Render(monsters, encoding, MonsterEntrySize,
                WriteMonsterEntryIn<TextEncoding::ShiftJis>,
                WriteMonsterEntryIn<TextEncoding::Utf8>);
}

TextReport RenderItemText(std::span<const ItemRecord> items,
                          TextEncoding encoding) {
  return Render(items, encoding, ItemEntrySize,
                WriteItemEntryIn<TextEncoding::ShiftJis>,
                WriteItemEntryIn<TextEncoding::Utf8>);
}

}  // namespace zt8
