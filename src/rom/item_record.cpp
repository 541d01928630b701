/*
 * Converts item records between their 19 packed bytes and ItemRecord, with ItemFields driving both
 * directions, and loads one from the ROM by index, name included.
 */
#include "rom/item_record.h"

#include <array>

#include "rom/record_codec.h"
#include "rom/rom_image.h"

namespace zt8 {

static_assert(FieldsFit(ItemFields, ItemRecordSize));

void UnpackItemRecord(std::span<const std::uint8_t, ItemRecordSize> bytes,
                      ItemRecord& record) {
  DecodeFields<ItemFields>(bytes, record);
}

bool PackItemRecord(const ItemRecord& record,
                    std::span<std::uint8_t, ItemRecordSize> bytes) {
  return EncodeFields(ItemFields, record, bytes);
}

RomError ReadItemRecord(RomImage& rom, ItemRecord& record, std::uint8_t i) {
  std::array<std::uint8_t, ItemRecordSize> bytes{};
  // Records lie back to back: item 2 starts 38 bytes into the table.
  const auto offset =
      static_cast<std::uint32_t>(ItemTableOffset + ItemRecordSize * i);
  if (const RomError error =
          rom.ReadRecord(offset, bytes, RomError::ItemReadFailed);
      error != RomError::None) {
    // A failed read leaves `record` untouched, whereas a failed name lookup comes after the fields
    // are filled.
    return error;
  }
  record.index = i;
  UnpackItemRecord(bytes, record);
  return LookupName(rom, record.nameId, record.name);
}

}  // namespace zt8
