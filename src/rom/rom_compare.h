// Comparing two images: each decoded as the dump decodes it, then record by
// record, field by field, string by string for the strings whose change
// no record's name shows, and byte by byte outside the regions whose contents
// the records and the strings already show (or that follow from every other
// byte).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "io/file.h"
#include "model/records.h"
#include "model/rom_diff.h"
#include "model/rom_info.h"
#include "rom/rom_error.h"

namespace zt8 {

// The two images of a comparison, read side by side from their starts, a
// piece of each in turn into a few small buffers that are used again, and
// never held whole: of each image only what the comparison needs is kept
// (the record tables, the string table's first codes of each string, the
// cartridge header's places), the bytes outside them are compared as the
// pieces of both arrive, and so are the strings of both tables, each kept
// only until the other table's string of its number has arrived (both,
// when they differ). The digests
// asked for of each image (without its copier header) are computed on threads
// of their own while the pieces arrive; each image is decoded once, by the
// dump's own steps.
class ImagePair {
 public:
  // `digests` is a set of hash::DigestKind bits; the others are left zero.
  explicit ImagePair(unsigned digests);
  ~ImagePair();
  ImagePair(const ImagePair&) = delete;
  ImagePair& operator=(const ImagePair&) = delete;

  // Takes the open file of image `side` (0 the old, 1 the new), whose size
  // is `size`; nothing is read yet. False (WrongSize) when the dump refuses
  // that size. The file must stay open until Read has returned.
  bool Attach(std::size_t side, File& file, std::uint64_t size,
              RomError& error);
  // The new image is the old one's file itself: it is read once, for both.
  void AttachSame();
  // Reads the files attached to their ends (the old one alone when the new
  // one was not attached), decodes each and waits for the digests.
  void Read();
  // After Read: true when image `side` was read whole and decodes; false
  // when a read failed or the file turned out shorter (`error` None), or
  // when it does not decode (`error` says why).
  bool Outcome(std::size_t side, RomError& error) const;

  // After Read, with both images good.
  const Digests& RomDigests(std::size_t side) const;
  RomDiff Compare() const;

 private:
  struct Side;
  class Follower;
  // Reads piece `number` of each side that still reads; false when none
  // does any more.
  bool ReadPiece(std::uint64_t number);
  void DecodeSide(Side& side);

  unsigned digests_;
  std::array<std::unique_ptr<Side>, 2> sides_;
  bool same_ = false;  // the new image is the old one's file
  std::unique_ptr<Follower> follower_;
};

// Two images held in memory, without their copier headers, compared by the
// same steps as two files (no digests). The first failure to decode the
// old image, else the new one's, or None.
RomError CompareImages(std::span<const std::uint8_t> oldRom,
                       std::span<const std::uint8_t> newRom, RomDiff& diff);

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

}  // namespace zt8
