// One monster of the game's monster table, unpacked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "rom/fixed_strings.h"

namespace zt8 {

struct RomImage;

inline constexpr std::size_t MonsterRecordSize = 37;
inline constexpr std::uint16_t MonsterCount = 160;
inline constexpr std::size_t ActionCount = 8;
inline constexpr std::size_t ResistanceCount = 14;

// Always created zero-filled (`MonsterRecord record{};`).
struct MonsterRecord {
  std::uint8_t index;
  std::uint16_t nameId;
  Name name;
  std::uint8_t level;
  std::uint16_t experience;
  std::uint16_t gold;
  std::uint16_t attack;
  std::uint16_t defense;
  std::uint8_t agility;
  std::uint16_t maxHp;
  std::uint8_t maxMp;
  std::array<std::uint16_t, ActionCount> actions;
  std::array<std::uint8_t, ActionCount> actionAnims;
  std::uint8_t intelligence;
  std::uint8_t pattern;
  std::uint8_t evasion;
  std::uint8_t dropRate;
  std::uint8_t actionCount;
  std::uint8_t naturalRecovery;
  std::uint8_t focusAttack;
  std::uint8_t dropItemId;
  Name dropItemName;  // filled by the monster report
  std::array<std::uint8_t, ResistanceCount> resistances;  // grades 0..3
  std::uint16_t paletteNumber;
  std::uint8_t graphicNumber;
  std::uint8_t maxAppearance;
};

// Unpacks the fields of one record's bytes (all but the names).
void UnpackMonsterRecord(std::span<const std::uint8_t, MonsterRecordSize> bytes,
                         MonsterRecord& record);

// Reads monster record i and looks up its name; `dropItemName` is left alone.
bool ReadMonsterRecord(RomImage& rom, MonsterRecord& record, std::uint8_t i);

}  // namespace zt8
