#include "rom/rom_compare.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "model/fields.h"
#include "rom/byte_buffer.h"
#include "rom/decode.h"
#include "rom/hash/parallel_digests.h"
#include "rom/item_record.h"
#include "rom/monster_record.h"
#include "rom/rom_image.h"
#include "rom/rom_survey.h"
#include "rom/span_file.h"

namespace zt8 {
namespace {

// The complement and checksum: the last four of the header's 32 bytes.
constexpr std::uint32_t ChecksumBytesAt = CartridgeHeaderSize - 4;
constexpr std::uint32_t GameHeaderPlace = 0xFFC0;  // HiROM

// How much of a file one read brings in: the digests begin on the first
// piece while the next ones are read.
constexpr std::size_t PieceSize = 512 * 1024;

// A name as text: its bytes up to the first NUL.
bool SameName(const Name& a, const Name& b) {
  return std::strncmp(a.data(), b.data(), NameSize) == 0;
}

template <typename Record, std::size_t N>
std::vector<RecordChanges> Compare(const std::array<Field<Record>, N>& table,
                                   std::span<const Record> oldRecords,
                                   std::span<const Record> newRecords) {
  static_assert(N <= 256, "entries are numbered in a byte");
  std::vector<RecordChanges> changed;
  const std::size_t count = std::min(oldRecords.size(), newRecords.size());
  for (std::size_t r = 0; r < count; ++r) {
    const Record& before = oldRecords[r];
    const Record& after = newRecords[r];
    RecordChanges changes;
    changes.index = static_cast<std::uint16_t>(r);
    for (std::size_t i = 0; i < N; ++i) {
      const Field<Record>& field = table[i];
      const bool differs =
          field.Stored() ? field.get(before) != field.get(after)
          : field.kind == FieldKind::Name
              ? !SameName(field.text(before), field.text(after))
              : false;
      if (differs) changes.entries.push_back(static_cast<std::uint8_t>(i));
    }
    if (!changes.entries.empty()) changed.push_back(std::move(changes));
  }
  return changed;
}

}  // namespace

RomError DecodeImage(std::span<const std::uint8_t> fileBytes,
                     std::uint32_t headerOffset, DecodedImage& image) {
  image = DecodedImage{};
  image.rom =
      fileBytes.subspan(std::min<std::size_t>(headerOffset, fileBytes.size()));
  RomImage rom;
  rom.Attach(std::make_unique<SpanFile>(fileBytes), headerOffset);
  if (const RomError error = DecodeMonsters(rom, image.monsters);
      error != RomError::None) {
    return error;
  }
  if (const RomError error = DecodeItems(rom, image.items);
      error != RomError::None) {
    return error;
  }

  StringTableCounter strings;
  strings.Add(0, image.rom);
  image.stringTableEnd = strings.Extent().end.value_or(image.rom.size());

  // The image's checksum tells plausible headers apart; with one or none
  // there is nothing to tell, and it is not summed.
  const std::uint16_t computed =
      PlausibleHeaderCount(image.rom, image.rom.size()) > 1
          ? ImageChecksum(image.rom)
          : 0;
  const std::optional<CartridgeHeader> header =
      FindCartridgeHeader(image.rom, image.rom.size(), computed);
  image.checksumBytes =
      (header ? header->offset : GameHeaderPlace) + ChecksumBytesAt;
  return RomError::None;
}

struct ImagePair::Side {
  std::unique_ptr<FileView> view;  // the file in place, or
  ByteBuffer bytes;                // the file as read
  DecodedImage image;
  hash::DigestSet set;
  std::optional<hash::ParallelDigests> hashing;  // destroyed first
  Digests digests;
};

ImagePair::ImagePair(unsigned digests) : digests_(digests) {}
ImagePair::~ImagePair() = default;

bool ImagePair::Add(std::size_t side, File& file, std::uint64_t size,
                    RomError& error) {
  error = RomError::None;
  std::uint32_t headerOffset = 0;
  if (!HeaderOffsetForSize(size, headerOffset)) {
    error = RomError::WrongSize;
    return false;
  }
  sides_[side] = std::make_unique<Side>();
  Side& s = *sides_[side];
  std::span<const std::uint8_t> bytes;
  s.view = file.View();
  if (s.view && s.view->Bytes().size() == size) {
    bytes = s.view->Bytes();
    const hash::DigestJob job{&s.set, bytes.subspan(headerOffset), digests_};
    s.hashing.emplace(std::span<const hash::DigestJob>(&job, 1), nullptr);
  } else {
    s.view.reset();
    s.bytes.resize(static_cast<std::size_t>(size));
    bytes = std::span<const std::uint8_t>(s.bytes.data(), s.bytes.size());
    const hash::DigestJob job{&s.set, bytes.subspan(headerOffset), digests_};
    s.hashing.emplace(std::span<const hash::DigestJob>(&job, 1),
                      s.bytes.data());
    if (!file.Seek(0)) return false;
    for (std::size_t at = 0; at < s.bytes.size();) {
      const std::size_t count = std::min(s.bytes.size() - at, PieceSize);
      std::size_t got = 0;
      if (!file.Read(s.bytes.data() + at, count, got) || got != count) {
        return false;  // a read failed, or the file was cut short meanwhile
      }
      at += count;
      s.hashing->Arrived(s.bytes.data() + at);
    }
  }
  error = DecodeImage(bytes, headerOffset, s.image);
  return error == RomError::None;
}

void ImagePair::Finish() {
  for (const std::unique_ptr<Side>& side : sides_) {
    side->hashing->Wait();
    side->digests = side->set.Final(digests_);
  }
}

const DecodedImage& ImagePair::Image(std::size_t side) const {
  return sides_[side]->image;
}
const Digests& ImagePair::RomDigests(std::size_t side) const {
  return sides_[side]->digests;
}

std::vector<RecordChanges> CompareRecords(
    std::span<const MonsterRecord> oldRecords,
    std::span<const MonsterRecord> newRecords) {
  return Compare(MonsterFields, oldRecords, newRecords);
}

std::vector<RecordChanges> CompareRecords(
    std::span<const ItemRecord> oldRecords,
    std::span<const ItemRecord> newRecords) {
  return Compare(ItemFields, oldRecords, newRecords);
}

OtherBytes CompareOtherBytes(std::span<const std::uint8_t> oldRom,
                             std::span<const std::uint8_t> newRom,
                             std::vector<ByteRange> skipped) {
  const std::uint64_t length = std::min(oldRom.size(), newRom.size());
  std::sort(skipped.begin(), skipped.end(),
            [](const ByteRange& a, const ByteRange& b) {
              return a.offset < b.offset;
            });
  OtherBytes result;
  // The run being followed, and where it began.
  bool inRun = false;
  std::uint64_t runStart = 0;
  const auto endRun = [&](std::uint64_t at) {
    if (!inRun) return;
    inRun = false;
    ++result.ranges;
    result.bytes += at - runStart;
    if (result.first.size() < OtherBytes::MaxListed) {
      result.first.push_back({static_cast<std::uint32_t>(runStart),
                              static_cast<std::uint32_t>(at - runStart)});
    }
  };
  // Each stretch between skipped ranges: equal blocks are passed over with
  // memcmp, the bytes of a block that differs are looked at one by one.
  constexpr std::uint64_t Block = 64;
  std::uint64_t at = 0;
  std::size_t next = 0;
  while (at < length) {
    while (next < skipped.size() &&
           std::uint64_t{skipped[next].offset} + skipped[next].length <= at) {
      ++next;
    }
    std::uint64_t stretchEnd = length;
    if (next < skipped.size()) {
      if (skipped[next].offset <= at) {
        endRun(at);
        at = std::uint64_t{skipped[next].offset} + skipped[next].length;
        continue;
      }
      stretchEnd = std::min<std::uint64_t>(length, skipped[next].offset);
    }
    while (at < stretchEnd) {
      const std::uint64_t count = std::min(Block, stretchEnd - at);
      if (!inRun && std::memcmp(oldRom.data() + at, newRom.data() + at,
                                static_cast<std::size_t>(count)) == 0) {
        at += count;
        continue;
      }
      for (const std::uint64_t end = at + count; at < end; ++at) {
        const bool differs = oldRom[at] != newRom[at];
        if (differs && !inRun) {
          inRun = true;
          runStart = at;
        } else if (!differs) {
          endRun(at);
        }
      }
    }
    endRun(at);
  }
  endRun(at);
  return result;
}

std::vector<ByteRange> KnownRegions(const DecodedImage& oldImage,
                                    const DecodedImage& newImage) {
  const std::uint64_t stringsEnd =
      std::max(oldImage.stringTableEnd, newImage.stringTableEnd);
  return {
      {MonsterTableOffset,
       static_cast<std::uint32_t>(MonsterCount * MonsterRecordSize)},
      {ItemTableOffset, static_cast<std::uint32_t>(ItemCount * ItemRecordSize)},
      {FixedStringTableOffset,
       static_cast<std::uint32_t>(
           std::max<std::uint64_t>(stringsEnd, FixedStringTableOffset) -
           FixedStringTableOffset)},
      {oldImage.checksumBytes, 4},
      {newImage.checksumBytes, 4},
  };
}

RomDiff CompareImages(const DecodedImage& oldImage,
                      const DecodedImage& newImage) {
  RomDiff diff;
  diff.oldMonsters = oldImage.monsters;
  diff.newMonsters = newImage.monsters;
  diff.oldItems = oldImage.items;
  diff.newItems = newImage.items;
  diff.monsters = CompareRecords(
      std::span<const MonsterRecord>(diff.oldMonsters), diff.newMonsters);
  diff.items =
      CompareRecords(std::span<const ItemRecord>(diff.oldItems), diff.newItems);
  diff.otherBytes = CompareOtherBytes(oldImage.rom, newImage.rom,
                                      KnownRegions(oldImage, newImage));
  diff.oldSize = oldImage.rom.size();
  diff.newSize = newImage.rom.size();
  diff.sizeChanged = diff.oldSize != diff.newSize;
  return diff;
}

}  // namespace zt8
