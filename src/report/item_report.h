// The item report, ItemData.txt: one entry per item record.
#pragma once

#include <string>

#include "rom/item_record.h"

namespace zt8 {

struct RomImage;

inline constexpr char ItemReportName[] = "ItemData.txt";

// Writes ItemData.txt in the current directory, replacing any old one.
// False after a failure, whose message has been shown.
bool DumpItems(RomImage& rom);

// Appends the text of one entry, ending with an empty line.
void WriteItemEntry(const ItemRecord& record, std::string& entry);

}  // namespace zt8
