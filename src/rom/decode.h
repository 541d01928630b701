// Decoding the two tables of an open image into records, in record order.
// Each stops at the first failure and keeps the records decoded before it.
#pragma once

#include <vector>

#include "model/records.h"
#include "rom/rom_error.h"

namespace zt8 {

class RomImage;

// Monsters 0..159, each with the name of the item it drops (item records
// past the last item are read like any other). A monster is kept only when
// its record, its name, its drop item and that item's name were all read.
RomError DecodeMonsters(RomImage& rom, std::vector<MonsterRecord>& monsters);

// Items 0..228 with their names.
RomError DecodeItems(RomImage& rom, std::vector<ItemRecord>& items);

// What decoding both tables met: the monsters' failure, and the items',
// which are decoded only when every monster was.
struct TablesError {
  RomError monsters = RomError::None;
  RomError items = RomError::None;

  // The failure that stopped the decoding, or None.
  RomError First() const {
    return monsters != RomError::None ? monsters : items;
  }
};

// The monsters, then (when they all decoded) the items, as the dump reads
// them.
TablesError DecodeTables(RomImage& rom, std::vector<MonsterRecord>& monsters,
                         std::vector<ItemRecord>& items);

}  // namespace zt8
