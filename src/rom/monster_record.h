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

// Writes the stored fields of `record` into the bytes of one record: the
// exact inverse of UnpackMonsterRecord, changing no bit that no field reads.
// False, with `bytes` unchanged, when a value does not fit its field.
bool PackMonsterRecord(const MonsterRecord& record,
                       std::span<std::uint8_t, MonsterRecordSize> bytes);

// Reads monster record i and looks up its name; `dropItemName` is left alone.
RomError ReadMonsterRecord(RomImage& rom, MonsterRecord& record,
                           std::uint8_t i);

}  // namespace zt8
