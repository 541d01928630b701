// The monster report, MonsterData.txt: one entry per monster record, with
// the name of the item it drops.
#pragma once

#include <string>

#include "rom/monster_record.h"

namespace zt8 {

struct RomImage;

inline constexpr char MonsterReportName[] = "MonsterData.txt";

// Writes MonsterData.txt in the current directory, replacing any old one.
// False after a failure, whose message has been shown.
bool DumpMonsters(RomImage& rom);

// Appends the text of one entry (whose dropItemName is filled), ending with
// an empty line.
void WriteMonsterEntry(const MonsterRecord& record, std::string& entry);

}  // namespace zt8
