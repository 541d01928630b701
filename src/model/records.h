// The decoded data of the game: one record per monster and per item, with
// the plain values of every field and the names as the reports show them.
// Nothing here knows how the data is read or written out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zt8 {

// A name: NUL-terminated Shift-JIS (code page 932), at most 31 bytes; an
// empty decoded name is stored as "－－－".
inline constexpr std::size_t NameSize = 32;
using Name = std::array<char, NameSize>;

inline constexpr std::uint16_t ItemCount = 229;
inline constexpr std::uint16_t MonsterCount = 160;
inline constexpr std::size_t ActionCount = 8;
inline constexpr std::size_t ResistanceCount = 14;
inline constexpr std::size_t ClassCount = 9;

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
  Name dropItemName;  // the name of item record dropItemId
  std::array<std::uint8_t, ResistanceCount> resistances;  // grades 0..3
  std::uint16_t paletteNumber;
  std::uint8_t graphicNumber;
  std::uint8_t maxAppearance;
};

}  // namespace zt8
