// One item of the game's item table, unpacked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "rom/fixed_strings.h"

namespace zt8 {

struct RomImage;

inline constexpr std::size_t ItemRecordSize = 19;
inline constexpr std::uint16_t ItemCount = 229;

// Always created zero-filled (`ItemRecord record{};`).
struct ItemRecord {
  std::uint8_t index;
  std::uint16_t nameId;
  Name name;
  std::uint8_t category;  // 0 weapon .. 4 accessory; others are no equipment
  std::uint8_t statType;  // 1..6 the ability raised; others none
  std::uint16_t statValue;
  std::uint16_t equipMask;  // 9 bits, one per class
  std::uint8_t reusable;
  std::uint8_t sellable;
  std::uint8_t valuable;
  std::uint8_t cursed;
  std::uint8_t genderLimit;  // 1 women only, 2 anyone, 0 and 3 men only
  std::uint8_t sortable;
  std::uint8_t eventItem;
  std::uint32_t price;    // 24 bits
  std::uint16_t useMask;  // 9 bits, one per class
};

// Unpacks the fields of one record's bytes (all but the name).
void UnpackItemRecord(std::span<const std::uint8_t, ItemRecordSize> bytes,
                      ItemRecord& record);

// Reads item record i (0..255; numbers past the last item are read like any
// other) and looks up its name.
bool ReadItemRecord(RomImage& rom, ItemRecord& record, std::uint8_t i);

}  // namespace zt8
