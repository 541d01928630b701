// One entry of the item report, ItemData.txt, in Shift-JIS.
#pragma once

#include <string>

#include "model/records.h"

namespace zt8 {

// Appends the text of one entry, ending with an empty line.
void WriteItemEntry(const ItemRecord& record, std::string& entry);

}  // namespace zt8
