#include "rom/item_record.h"

#include <array>

#include "rom/bits.h"
#include "rom/rom_image.h"

namespace zt8 {
void UnpackItemRecord(std::span<const std::uint8_t, ItemRecordSize> bytes,
                      ItemRecord& record) {
  const std::uint8_t flags = bytes[7];
  record.nameId = static_cast<std::uint16_t>(LittleEndian(bytes, 0, 2));
  record.category = bytes[2];
  record.statType = bytes[3];
  record.statValue = static_cast<std::uint16_t>(LittleEndian(bytes, 4, 2));
  record.equipMask =
      static_cast<std::uint16_t>(bytes[6] | BitField(flags, 0, 1) << 8);
  record.reusable = static_cast<std::uint8_t>(BitField(flags, 1, 1));
  record.sellable = static_cast<std::uint8_t>(BitField(flags, 2, 1));
  record.valuable = static_cast<std::uint8_t>(BitField(flags, 3, 1));
  record.cursed = static_cast<std::uint8_t>(BitField(flags, 4, 1));
  record.genderLimit = static_cast<std::uint8_t>(BitField(flags, 5, 2));
  record.sortable = static_cast<std::uint8_t>(BitField(flags, 7, 1));
  record.eventItem = static_cast<std::uint8_t>(BitField(bytes[9], 7, 1));
  record.price = static_cast<std::uint32_t>(LittleEndian(bytes, 10, 3));
  record.useMask =
      static_cast<std::uint16_t>(bytes[13] | BitField(bytes[14], 0, 1) << 8);
}

RomError ReadItemRecord(RomImage& rom, ItemRecord& record, std::uint8_t i) {
  std::array<std::uint8_t, ItemRecordSize> bytes{};
  const auto offset =
      static_cast<std::uint32_t>(ItemTableOffset + ItemRecordSize * i);
  if (const RomError error =
          rom.ReadRecord(offset, bytes, RomError::ItemReadFailed);
      error != RomError::None) {
    return error;
  }
  record.index = i;
  UnpackItemRecord(bytes, record);
  return LookupName(rom, record.nameId, record.name);
}

}  // namespace zt8
