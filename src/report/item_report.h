// One entry of the item report, ItemData.txt: in Shift-JIS, or in either
// encoding of the text reports.
#pragma once

#include <string>

#include "model/records.h"
#include "report/text_builder.h"
#include "report/text_encoding.h"

namespace zt8 {

// Appends the text of one entry, ending with an empty line.
void WriteItemEntry(const ItemRecord& record, std::string& entry);

// The same in `Encoding`: the names converted, every other text made in
// that encoding when compiled.
template <TextEncoding Encoding>
void WriteItemEntryIn(const ItemRecord& record, TextBuilder& entry);

}  // namespace zt8
