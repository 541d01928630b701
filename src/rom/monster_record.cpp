/*
 * Packs and unpacks 37-byte monster records through the single field table MonsterFields, and
 * loads one by index from the ROM, resolving its name last.
 */
#include "rom/monster_record.h"

#include "rom/record_codec.h"
#include "rom/rom_image.h"

namespace zt8 {

static_assert(FieldsFit(MonsterFields, MonsterRecordSize));

void UnpackMonsterRecord(std::span<const std::uint8_t, MonsterRecordSize> bytes,
                         MonsterRecord& record) {
  DecodeFields<MonsterFields>(bytes, record);
}

bool PackMonsterRecord(const MonsterRecord& record,
                       std::span<std::uint8_t, MonsterRecordSize> bytes) {
  return EncodeFields(MonsterFields, record, bytes);
}

RomError ReadMonsterRecord(RomImage& rom, MonsterRecord& record,
                           std::uint8_t i) {
  std::array<std::uint8_t, MonsterRecordSize> bytes{};
  // The index is scaled by the record size, so monster 3 starts 111 bytes into the table.
  const auto offset =
      static_cast<std::uint32_t>(MonsterTableOffset + MonsterRecordSize * i);
  if (const RomError error =
          rom.ReadRecord(offset, bytes, RomError::MonsterReadFailed);
      error != RomError::None) {
    // Returning here keeps the caller's record as it was; an error from LookupName arrives with
    // the index and fields already set.
    return error;
  }
  record.index = i;
  UnpackMonsterRecord(bytes, record);
  return LookupName(rom, record.nameId, record.name);
}

}  // namespace zt8
