// One entry of the monster report, MonsterData.txt: in Shift-JIS, or in either
// encoding of the text reports.
#pragma once

#include <string>

#include "model/records.h"
#include "report/text_builder.h"
#include "report/text_encoding.h"

namespace zt8 {

// Appends the text of one entry (whose dropItemName is filled), ending with
// an empty line.
void WriteMonsterEntry(const MonsterRecord& record, std::string& entry);

// The same in `Encoding`: the names converted, every other text made in
// that encoding when compiled.
template <TextEncoding Encoding>
void WriteMonsterEntryIn(const MonsterRecord& record, TextBuilder& entry);

}  // namespace zt8
