#include "rom/monster_record.h"

#include "rom/bits.h"
#include "rom/rom_image.h"

namespace zt8 {
namespace {

template <typename T>
T Field(std::uint64_t value, unsigned low, unsigned width) {
  return static_cast<T>(BitField(value, low, width));
}

}  // namespace

void UnpackMonsterRecord(std::span<const std::uint8_t, MonsterRecordSize> bytes,
                         MonsterRecord& record) {
  using U8 = std::uint8_t;
  using U16 = std::uint16_t;
  record.nameId = Field<U16>(LittleEndian(bytes, 0, 2), 0, 16);
  record.level = Field<U8>(bytes[2], 0, 6);
  record.experience = Field<U16>(LittleEndian(bytes, 3, 2), 0, 16);

  // Bytes 5-9: four 10-bit fields, from the low end.
  const std::uint64_t tens = LittleEndian(bytes, 5, 5);
  record.gold = Field<U16>(tens, 0, 10);
  record.attack = Field<U16>(tens, 10, 10);
  record.defense = Field<U16>(tens, 20, 10);
  record.paletteNumber = Field<U16>(tens, 30, 10);

  record.agility = bytes[10];
  record.maxMp = bytes[11];
  record.dropItemId = bytes[12];
  record.graphicNumber = bytes[13];

  // Bytes 14-22: eight 9-bit action numbers, from the low end. Bytes 24-27:
  // their animation numbers, one nibble each, low nibble first.
  const std::uint64_t actionsLow = LittleEndian(bytes, 14, 8);
  const std::uint64_t actionsHigh = bytes[22];
  const std::uint64_t anims = LittleEndian(bytes, 24, 4);
  for (unsigned k = 0; k < ActionCount; ++k) {
    const unsigned low = 9 * k;
    std::uint32_t action = 0;
    if (low + 9 <= 64) {
      action = BitField(actionsLow, low, 9);
    } else {  // action 7: one bit of byte 21, then all of byte 22
      action = BitField(actionsLow, low, 64 - low) |
               static_cast<std::uint32_t>(actionsHigh << (64 - low));
    }
    record.actions[k] = static_cast<U16>(action);
    record.actionAnims[k] = Field<U8>(anims, 4 * k, 4);
  }

  record.intelligence = Field<U8>(bytes[28], 4, 2);
  record.pattern = Field<U8>(bytes[28], 6, 2);
  record.evasion = Field<U8>(bytes[29], 0, 3);
  record.dropRate = Field<U8>(bytes[29], 3, 3);
  record.actionCount = Field<U8>(bytes[29], 6, 2);
  record.naturalRecovery = Field<U8>(bytes[30], 0, 2);
  record.focusAttack = Field<U8>(bytes[30], 2, 2);

  // Bytes 30-33: fourteen 2-bit grades from bit 4 of byte 30 upward.
  const std::uint64_t grades = LittleEndian(bytes, 30, 4);
  for (unsigned r = 0; r < ResistanceCount; ++r) {
    record.resistances[r] = Field<U8>(grades, 4 + 2 * r, 2);
  }

  record.maxHp = Field<U16>(LittleEndian(bytes, 34, 2), 0, 16);
  record.maxAppearance = Field<U8>(bytes[36], 1, 4);
}

RomError ReadMonsterRecord(RomImage& rom, MonsterRecord& record,
                           std::uint8_t i) {
  std::array<std::uint8_t, MonsterRecordSize> bytes{};
  const auto offset =
      static_cast<std::uint32_t>(MonsterTableOffset + MonsterRecordSize * i);
  if (const RomError error =
          rom.ReadRecord(offset, bytes, RomError::MonsterReadFailed);
      error != RomError::None) {
    return error;
  }
  record.index = i;
  UnpackMonsterRecord(bytes, record);
  return LookupName(rom, record.nameId, record.name);
}

}  // namespace zt8
