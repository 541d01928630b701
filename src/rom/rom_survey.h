// What a ROM file is, told from its bytes alone: its layout, its digests,
// its cartridge header and checksum, how far its string table reaches, and
// what a dump of it would do. The file is read once, whatever its size.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "io/file.h"
#include "model/rom_info.h"
#include "rom/rom_error.h"
#include "rom/rom_image.h"

namespace zt8 {

using ByteSpan = std::span<const std::uint8_t>;

// A place a cartridge header may stand, with the map-mode bytes that a
// header there names its mapping by.
struct HeaderPlace {
  std::uint32_t offset;  // ROM offset, without the copier header
  Mapping mapping;
  std::array<std::uint8_t, 2> mapModes;
};

// The places in the order they are preferred. The ExHiROM place is looked
// at only in an image larger than 4 MiB.
inline constexpr std::array<HeaderPlace, 3> HeaderPlaces{{
    {0x40FFC0, Mapping::ExHiRom, {0x25, 0x35}},
    {0xFFC0, Mapping::HiRom, {0x21, 0x31}},
    {0x7FC0, Mapping::LoRom, {0x20, 0x30}},
}};

// The header's bytes, from the title to the checksum.
inline constexpr std::uint32_t CartridgeHeaderSize = 32;
inline constexpr std::size_t HeaderTitleSize = 21;

// The first bytes of a file that are kept whole: every accepted image, and
// the part of any larger file where a header may stand.
inline constexpr std::uint64_t SurveyKeptSize = LargeRomSize + CopierHeaderSize;

// A 512-byte copier header stands in front of the image.
inline constexpr bool HasCopierHeader(std::uint64_t fileSize) {
  return fileSize % 1024 == CopierHeaderSize;
}

// The layout of an accepted size; None for every other size.
ImageLayout LayoutForSize(std::uint64_t fileSize);

// The 16-bit sum the cartridge's checksum is compared with, fed piece by
// piece: every byte of the image once when its size is a power of two.
// Otherwise the largest power of two at its start is counted once, and the
// part above it, summed by the same rule, is repeated up to that power (a
// 6 MiB image counts its last 2 MiB twice): the address space mirrors it.
class MirroredSum {
 public:
  explicit MirroredSum(std::uint64_t imageSize);
  // Adds bytes that stand at `offset` in the image.
  void Add(std::uint64_t offset, ByteSpan bytes);
  std::uint16_t Value() const { return static_cast<std::uint16_t>(sum_); }

 private:
  struct Part {
    std::uint64_t begin, end;  // image offsets
    std::uint64_t weight;      // how many times each byte counts
  };
  std::array<Part, 64> parts_{};
  std::size_t partCount_ = 0;
  std::uint64_t sum_ = 0;
};

// The checksum of a whole image in memory.
std::uint16_t ImageChecksum(ByteSpan image);

// A header title as text: 0x20..0x7E as ASCII, 0xA1..0xDF as half-width
// katakana, any other byte as "[XX]"; the trailing spaces cut.
std::string DecodeHeaderTitle(ByteSpan title);

// The cartridge header of an image of `imageSize` bytes, of which `image`
// holds the first ones (at least up to every place's header that the size
// allows). A place holds a plausible header when its checksum and
// complement make 0xFFFF together and its map mode is one of the place's.
// Of the plausible ones, the first whose checksum equals `computed` is
// taken, else the first; none when no place holds a plausible one.
std::optional<CartridgeHeader> FindCartridgeHeader(ByteSpan image,
                                                   std::uint64_t imageSize,
                                                   std::uint16_t computed);

// How many places of the image hold a plausible header, by the same rule:
// `computed` decides among them only when there are two or more.
std::size_t PlausibleHeaderCount(ByteSpan image, std::uint64_t imageSize);

// The header's bytes at each place, in the order of HeaderPlaces: null
// where they are not at hand (the image is too short, or they were not
// kept). The same two answers for an image read piece by piece, of which
// only the places were kept.
using HeaderPlaceBytes = std::array<const std::uint8_t*, HeaderPlaces.size()>;
std::optional<CartridgeHeader> FindCartridgeHeader(
    const HeaderPlaceBytes& places, std::uint64_t imageSize,
    std::uint16_t computed);
std::size_t PlausibleHeaderCount(const HeaderPlaceBytes& places,
                                 std::uint64_t imageSize);

// Counts the strings of the fixed-string table as the image goes by: the
// terminators read from the table's first byte, up to the last string's.
class StringTableCounter {
 public:
  // Takes bytes that stand at `offset` in the image.
  void Add(std::uint64_t offset, ByteSpan bytes);
  StringTableExtent Extent() const { return extent_; }

 private:
  StringTableExtent extent_;
};

// What a dump of these file bytes would come to: RomError::None, or the
// first failure of the dump's own steps (the size, then the monsters, then
// the items), run on the bytes in memory.
RomError CheckDump(ByteSpan fileBytes);

// Reads the file once from its start, and fills in everything of `info`
// but `file`, `dump` and `notes`; `dump` is what CheckDump says of the
// file. False when the file's size cannot be found or the file cannot be
// read to its end.
bool SurveyRom(File& file, RomInfo& info, RomError& dump);

// The same for bytes in memory.
void SurveyRom(ByteSpan fileBytes, RomInfo& info, RomError& dump);

}  // namespace zt8
