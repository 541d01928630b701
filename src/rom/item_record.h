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

// Writes the stored fields of `record` into the bytes of one record: the
// exact inverse of UnpackItemRecord, changing no bit that no field reads.
// False, with `bytes` unchanged, when a value does not fit its field.
bool PackItemRecord(const ItemRecord& record,
                    std::span<std::uint8_t, ItemRecordSize> bytes);

// Reads item record i (0..255; numbers past the last item are read like any
// other) and looks up its name.
RomError ReadItemRecord(RomImage& rom, ItemRecord& record, std::uint8_t i);

}  // namespace zt8
