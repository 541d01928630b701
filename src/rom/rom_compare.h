// Comparing two images: each decoded as the dump decodes it, then record by
// record, field by field, and byte by byte outside the regions whose
// contents the records already show (or that follow from every other byte).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/records.h"
#include "model/rom_diff.h"
#include "rom/rom_error.h"

namespace zt8 {

// One image, decoded, with the bytes it was decoded from.
struct DecodedImage {
  std::span<const std::uint8_t> rom;  // the image without its copier header
  std::vector<MonsterRecord> monsters;
  std::vector<ItemRecord> items;
  // The ROM offset just past the string table's last terminator; the end of
  // the image when the table runs past it.
  std::uint64_t stringTableEnd = 0;
  // The ROM offset of the cartridge header's complement and checksum (four
  // bytes): those of the header found, else of the HiROM place, where the
  // game's header stands.
  std::uint32_t checksumBytes = 0;
};

// Decodes the file's bytes (the copier header, if any, is `headerOffset`
// bytes) with the dump's own steps: the monsters, then the items. The
// image keeps a view of `fileBytes`. The first failure, or None.
RomError DecodeImage(std::span<const std::uint8_t> fileBytes,
                     std::uint32_t headerOffset, DecodedImage& image);

// The records of each table whose stored fields or name differ, in record
// order, over the records both tables have.
std::vector<RecordChanges> CompareRecords(
    std::span<const MonsterRecord> oldRecords,
    std::span<const MonsterRecord> newRecords);
std::vector<RecordChanges> CompareRecords(
    std::span<const ItemRecord> oldRecords,
    std::span<const ItemRecord> newRecords);

// The maximal runs of bytes that differ between the two images over the
// length both have, leaving out the `skipped` ranges (in any order, they
// may overlap); a run ends where a skipped range begins.
OtherBytes CompareOtherBytes(std::span<const std::uint8_t> oldRom,
                             std::span<const std::uint8_t> newRom,
                             std::vector<ByteRange> skipped);

// The ranges left out of the byte comparison of two images: the monster
// and item tables, the string table as far as it reaches in either image,
// and each image's checksum bytes.
std::vector<ByteRange> KnownRegions(const DecodedImage& oldImage,
                                    const DecodedImage& newImage);

// The whole comparison of two decoded images.
RomDiff CompareImages(const DecodedImage& oldImage,
                      const DecodedImage& newImage);

}  // namespace zt8
