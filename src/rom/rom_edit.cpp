#include "rom/rom_edit.h"

#include <algorithm>
#include <array>

#include "rom/fixed_strings.h"
#include "rom/item_record.h"
#include "rom/monster_record.h"
#include "rom/rom_image.h"
#include "rom/rom_survey.h"

namespace zt8 {
namespace {

constexpr std::uint32_t ComplementAt = 0x1C;  // in the header; then the sum

void Put16(std::span<std::uint8_t> image, std::size_t at, std::uint16_t v) {
  image[at] = static_cast<std::uint8_t>(v);
  image[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

std::vector<StringPlace> FindStringPlaces(std::span<const std::uint8_t> image) {
  if (image.size() <= FixedStringTableOffset) return {};
  return FindStringPlacesInTable(image.subspan(FixedStringTableOffset));
}

std::vector<StringPlace> FindStringPlacesInTable(
    std::span<const std::uint8_t> table) {
  std::vector<StringPlace> places;
  if (table.empty()) return places;
  places.reserve(FixedStringCount);
  std::uint32_t start = 0;
  const auto* const begin = table.data();
  const auto* const end = table.data() + table.size();
  while (places.size() < FixedStringCount) {
    const auto* const found = std::find(begin + start, end, StringTerminator);
    if (found == end) break;
    const auto at = static_cast<std::uint32_t>(found - begin);
    places.push_back({FixedStringTableOffset + start, at - start});
    start = at + 1;
  }
  return places;
}

bool WriteMonster(std::span<std::uint8_t> image, const MonsterRecord& monster) {
  const std::size_t at = MonsterTableOffset + MonsterRecordSize * monster.index;
  if (at + MonsterRecordSize > image.size()) return false;
  return PackMonsterRecord(monster,
                           image.subspan(at).first<MonsterRecordSize>());
}

bool WriteItem(std::span<std::uint8_t> image, const ItemRecord& item) {
  const std::size_t at = ItemTableOffset + ItemRecordSize * item.index;
  if (at + ItemRecordSize > image.size()) return false;
  return PackItemRecord(item, image.subspan(at).first<ItemRecordSize>());
}

void WriteChecksum(std::span<std::uint8_t> image, std::uint32_t headerOffset) {
  const std::span<std::uint8_t> header =
      image.subspan(headerOffset, CartridgeHeaderSize);
  ClearChecksum(header);
  SetChecksum(header, ImageChecksum(image));
}

void ClearChecksum(std::span<std::uint8_t> header) {
  Put16(header, ComplementAt, 0xFFFF);
  Put16(header, ComplementAt + 2, 0x0000);
}

void SetChecksum(std::span<std::uint8_t> header, std::uint16_t sum) {
  Put16(header, ComplementAt, static_cast<std::uint16_t>(~sum));
  Put16(header, ComplementAt + 2, sum);
}

}  // namespace zt8
