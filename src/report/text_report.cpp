#include "report/text_report.h"

#include <algorithm>

#include "report/item_report.h"
#include "report/monster_report.h"
#include "report/utf8.h"

namespace zt8 {
namespace {

// Each entry is written straight into the report, in its encoding: in
// UTF-8 only the names are converted, every other text having been made in
// UTF-8 when the program was compiled. The room made ahead is enough that
// the text is not moved.
template <typename Record, typename WriteShiftJis, typename WriteUtf8>
void Render(std::span<const Record> records, TextEncoding encoding,
            std::size_t entrySize, WriteShiftJis writeShiftJis,
            WriteUtf8 writeUtf8, TextReport& report) {
  report.entryEnds.clear();
  report.entryEnds.reserve(records.size());
  const bool utf8 = encoding == TextEncoding::Utf8;
  // At least the room of a builder that writes pieces of TextPieceSize, so
  // that storage kept from one piece to the next, of either report, and
  // then for the exports, is used again as it is: not made anew for a
  // piece estimated a few bytes longer.
  TextBuilder text(std::move(report.bytes),
                   std::max(records.size() * entrySize * (utf8 ? 3 : 2) / 2,
                            TextBuilder::SinkCapacity(TextPieceSize)));
  for (const Record& record : records) {
    if (utf8) {
      writeUtf8(record, text);
    } else {
      writeShiftJis(record, text);
    }
    report.entryEnds.push_back(text.size());
  }
  report.bytes = text.Take();
}

}  // namespace

void RenderMonsterText(std::span<const MonsterRecord> monsters,
                       TextEncoding encoding, TextReport& report) {
  Render(monsters, encoding, MonsterEntrySize,
         WriteMonsterEntryIn<TextEncoding::ShiftJis>,
         WriteMonsterEntryIn<TextEncoding::Utf8>, report);
}

void RenderItemText(std::span<const ItemRecord> items, TextEncoding encoding,
                    TextReport& report) {
  Render(items, encoding, ItemEntrySize,
         WriteItemEntryIn<TextEncoding::ShiftJis>,
         WriteItemEntryIn<TextEncoding::Utf8>, report);
}

TextReport RenderMonsterText(std::span<const MonsterRecord> monsters,
                             TextEncoding encoding) {
  TextReport report;
  RenderMonsterText(monsters, encoding, report);
  return report;
}

TextReport RenderItemText(std::span<const ItemRecord> items,
                          TextEncoding encoding) {
  TextReport report;
  RenderItemText(items, encoding, report);
  return report;
}

}  // namespace zt8
