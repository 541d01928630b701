// One item of the game's item table, unpacked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/records.h"
#include "rom/rom_error.h"

namespace zt8 {

class RomImage;

inline constexpr std::size_t ItemRecordSize = 19;

// Unpacks the fields of one record's bytes (all but the name).
void UnpackItemRecord(std::span<const std::uint8_t, ItemRecordSize> bytes,
                      ItemRecord& record);

// Reads item record i (0..255; numbers past the last item are read like any
// other) and looks up its name.
RomError ReadItemRecord(RomImage& rom, ItemRecord& record, std::uint8_t i);

}  // namespace zt8
