// One entry of the monster report, MonsterData.txt, in Shift-JIS.
#pragma once

#include <string>

#include "model/records.h"

namespace zt8 {

// Appends the text of one entry (whose dropItemName is filled), ending with
// an empty line.
void WriteMonsterEntry(const MonsterRecord& record, std::string& entry);

}  // namespace zt8
