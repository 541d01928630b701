// One monster of the game's monster table, unpacked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/records.h"
#include "rom/rom_error.h"

namespace zt8 {

class RomImage;

inline constexpr std::size_t MonsterRecordSize = 37;

// Unpacks the fields of one record's bytes (all but the names).
void UnpackMonsterRecord(std::span<const std::uint8_t, MonsterRecordSize> bytes,
                         MonsterRecord& record);

// Reads monster record i and looks up its name; `dropItemName` is left alone.
RomError ReadMonsterRecord(RomImage& rom, MonsterRecord& record,
                           std::uint8_t i);

}  // namespace zt8
