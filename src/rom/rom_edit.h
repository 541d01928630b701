// Writing changed records into a copy of an image: the records' stored
// fields through their encoders, the names' codes in the fixed-string
// table in place, and the cartridge checksum. Every byte and bit that no
// written field owns stays as it was.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/records.h"

namespace zt8 {

// Where one fixed string stands: the ROM offset of its first code and the
// number of its codes, its terminator not counted.
struct StringPlace {
  std::uint32_t offset;
  std::uint32_t length;
};

// The places of the fixed strings 0.. in an image without its copier
// header, as many as end before the image does (at most FixedStringCount).
std::vector<StringPlace> FindStringPlaces(std::span<const std::uint8_t> image);
// The same for the table alone: `table` holds the image's bytes from
// FixedStringTableOffset to the end of the last string wanted (or of the
// image); the places are ROM offsets as above.
std::vector<StringPlace> FindStringPlacesInTable(
    std::span<const std::uint8_t> table);

// Writes the stored fields of a record into its place in the image. False,
// with the image unchanged, when a value does not fit its field or the
// record lies outside the image.
bool WriteMonster(std::span<std::uint8_t> image, const MonsterRecord& monster);
bool WriteItem(std::span<std::uint8_t> image, const ItemRecord& item);

// Sets the checksum and its complement of the cartridge header at ROM
// offset `headerOffset` to the image's sum. A valid pair adds the same to
// the sum whatever its value, so the sum is taken with any valid pair in
// place and is then the checksum.
void WriteChecksum(std::span<std::uint8_t> image, std::uint32_t headerOffset);

// The same for a header's 32 bytes alone: `sum` is the image's sum taken
// with a valid pair in place (ClearChecksum puts one there).
void ClearChecksum(std::span<std::uint8_t> header);
void SetChecksum(std::span<std::uint8_t> header, std::uint16_t sum);

}  // namespace zt8
