#include "rom/decode.h"

#include "rom/item_record.h"
#include "rom/monster_record.h"
#include "rom/rom_image.h"

namespace zt8 {

RomError DecodeMonsters(RomImage& rom, std::vector<MonsterRecord>& monsters) {
  monsters.clear();
  monsters.reserve(MonsterCount);
  for (std::uint16_t i = 0; i < MonsterCount; ++i) {
    MonsterRecord monster{};
    ItemRecord dropItem{};
    RomError error =
        ReadMonsterRecord(rom, monster, static_cast<std::uint8_t>(i));
    // The drop item's id comes out of the monster record, so this read has to come second and is
    // skipped when the first failed.
    if (error == RomError::None) {
      error = ReadItemRecord(rom, dropItem, monster.dropItemId);
    }
    if (error != RomError::None) {
      return error;
    }
    monster.dropItemName = dropItem.name;
    monsters.push_back(monster);
  }
  return RomError::None;
}

RomError DecodeItems(RomImage& rom, std::vector<ItemRecord>& items) {
  items.clear();
  items.reserve(ItemCount);
  for (std::uint16_t i = 0; i < ItemCount; ++i) {
    ItemRecord item{};
    if (const RomError error =
            ReadItemRecord(rom, item, static_cast<std::uint8_t>(i));
        error != RomError::None) {
      return error;
    }
    items.push_back(item);
  }
  return RomError::None;
}

TablesError DecodeTables(RomImage& rom, std::vector<MonsterRecord>& monsters,
                         std::vector<ItemRecord>& items) {
  TablesError error;
  error.monsters = DecodeMonsters(rom, monsters);
  if (error.monsters == RomError::None) error.items = DecodeItems(rom, items);
  return error;
}

}  // namespace zt8
