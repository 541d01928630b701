#include "rom/rom_survey.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "rom/byte_buffer.h"
#include "rom/decode.h"
#include "rom/hash/parallel_digests.h"
#include "rom/span_file.h"

namespace zt8 {
namespace {

// How much of the kept part one read brings in: the digests begin on the
// first piece while the next ones are read.
constexpr std::size_t KeptReadSize = 512 * 1024;
// How much of a file beyond the kept part is read at a time.
constexpr std::size_t ReadPieceSize = 8 * 1024 * 1024;

std::uint64_t SumOf(ByteSpan bytes) {
  std::uint64_t sum = 0;
  for (const std::uint8_t byte : bytes) sum += byte;
  return sum;
}

std::uint16_t Little16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

CartridgeHeader ReadHeader(const HeaderPlace& place, const std::uint8_t* p,
                           std::uint16_t computed) {
  CartridgeHeader header;
  header.offset = place.offset;
  header.mapping = place.mapping;
  header.title = DecodeHeaderTitle(ByteSpan(p, HeaderTitleSize));
  header.mapMode = p[0x15];
  header.romType = p[0x16];
  header.romSize = p[0x17];
  header.sramSize = p[0x18];
  header.region = p[0x19];
  header.maker = p[0x1A];
  header.version = p[0x1B];
  header.complement = Little16(p + 0x1C);
  header.checksum = Little16(p + 0x1E);
  header.computedChecksum = computed;
  header.checksumValid = header.checksum == computed &&
                         (header.checksum ^ header.complement) == 0xFFFF;
  return header;
}

bool IsPlausible(const HeaderPlace& place, const CartridgeHeader& header) {
  return (header.checksum ^ header.complement) == 0xFFFF &&
         std::find(place.mapModes.begin(), place.mapModes.end(),
                   header.mapMode) != place.mapModes.end();
}

// The places whose whole header lies within `image`.
HeaderPlaceBytes PlacesIn(ByteSpan image) {
  HeaderPlaceBytes places{};
  for (std::size_t i = 0; i < HeaderPlaces.size(); ++i) {
    const std::uint64_t end =
        std::uint64_t{HeaderPlaces[i].offset} + CartridgeHeaderSize;
    if (end <= image.size()) places[i] = image.data() + HeaderPlaces[i].offset;
  }
  return places;
}

using Buffer = ByteBuffer;

// One pass over a file from its start: its digests (of the whole file and
// of the image behind a copier header), the image's checksum and the
// strings of its table.
class Survey {
 public:
  explicit Survey(std::uint64_t fileSize)
      : skip_(HasCopierHeader(fileSize) ? CopierHeaderSize : 0),
        sum_(fileSize - skip_) {}

  // The digests of the next piece of the file, started before it has been
  // read: its bytes arrive into `piece` from its start, and Arrived says how
  // far. The other counts follow in Count once the piece is whole.
  hash::ParallelDigests StartDigests(ByteSpan piece,
                                     const std::uint8_t* arrived) {
    const ByteSpan image = ImagePart(piece);
    jobs_[0] = {&fileSet_, piece};
    jobs_[1] = {&imageSet_, image};
    return hash::ParallelDigests(
        std::span<const hash::DigestJob>(jobs_.data(), skip_ != 0 ? 2 : 1),
        arrived);
  }

  // The SHA-1 and SHA-256 that the file's system has worked out already,
  // of the whole file and of the image behind its copier header: these are
  // taken as they are, and not worked out again.
  void TakeKnownDigests(File& file) {
    TakeKnownDigests(file, 0, fileSet_);
    if (skip_ != 0) TakeKnownDigests(file, skip_, imageSet_);
  }

  // Counts the piece whose digests StartDigests began.
  void Count(ByteSpan piece) {
    const ByteSpan image = ImagePart(piece);
    const std::uint64_t imageOffset =
        at_ + (piece.size() - image.size()) - skip_;
    sum_.Add(imageOffset, image);
    strings_.Add(imageOffset, image);
    at_ += piece.size();
  }

  // Everything the pass found, once the whole file has gone by; `kept`
  // holds the first bytes of the file.
  void Finish(ByteSpan kept, std::uint64_t fileSize, RomInfo& info) {
    info.size = fileSize;
    info.layout = LayoutForSize(fileSize);
    info.accepted = info.layout != ImageLayout::None;
    info.copierHeader = skip_ != 0;
    info.fileDigests = fileSet_.Final();
    info.romDigests = skip_ != 0 ? imageSet_.Final() : info.fileDigests;
    info.computedChecksum = sum_.Value();
    info.header = FindCartridgeHeader(kept.subspan(skip_), fileSize - skip_,
                                      info.computedChecksum);
    info.strings = strings_.Extent();
  }

 private:
  static void TakeKnownDigests(File& file, std::uint64_t from,
                               hash::DigestSet& set) {
    hash::Sha1::Digest sha1{};
    if (file.KnownDigest("sha1", from, sha1)) set.knownSha1 = sha1;
    hash::Sha256::Digest sha256{};
    if (file.KnownDigest("sha256", from, sha256)) set.knownSha256 = sha256;
  }

  // The part of a piece (the next one, at at_) that lies behind the copier
  // header.
  ByteSpan ImagePart(ByteSpan piece) const {
    const std::uint64_t inHeader =
        at_ < skip_ ? std::min<std::uint64_t>(skip_ - at_, piece.size()) : 0;
    return piece.subspan(static_cast<std::size_t>(inHeader));
  }

  std::uint32_t skip_;    // the copier header's size, or 0
  std::uint64_t at_ = 0;  // the file offset of the next piece
  hash::DigestSet fileSet_;
  hash::DigestSet imageSet_;
  std::array<hash::DigestJob, 2> jobs_{};
  MirroredSum sum_;
  StringTableCounter strings_;
};

}  // namespace

ImageLayout LayoutForSize(std::uint64_t fileSize) {
  switch (fileSize) {
    case PlainRomSize:
      return ImageLayout::Plain4MiB;
    case HeaderedRomSize:
      return ImageLayout::Headered4MiB;
    case LargeRomSize:
      return ImageLayout::Plain6MiB;
    default:
      return ImageLayout::None;
  }
}

MirroredSum::MirroredSum(std::uint64_t imageSize) {
  std::uint64_t begin = 0;
  std::uint64_t left = imageSize;
  std::uint64_t weight = 1;
  while (left != 0) {
    const std::uint64_t whole = std::bit_floor(left);
    parts_[partCount_++] = {begin, begin + whole, weight};
    const std::uint64_t rest = left - whole;
    if (rest == 0) break;
    // The rest, itself mirrored up to a power of two, fills `whole`.
    weight *= whole / std::bit_ceil(rest);
    begin += whole;
    left = rest;
  }
}

void MirroredSum::Add(std::uint64_t offset, ByteSpan bytes) {
  const std::uint64_t end = offset + bytes.size();
  for (std::size_t i = 0; i < partCount_; ++i) {
    const Part& part = parts_[i];
    const std::uint64_t from = std::max(offset, part.begin);
    const std::uint64_t to = std::min(end, part.end);
    if (from >= to) continue;
    sum_ += part.weight *
            SumOf(bytes.subspan(static_cast<std::size_t>(from - offset),
                                static_cast<std::size_t>(to - from)));
  }
}

std::uint16_t ImageChecksum(ByteSpan image) {
  MirroredSum sum(image.size());
  sum.Add(0, image);
  return sum.Value();
}

std::string DecodeHeaderTitle(ByteSpan title) {
  std::string text;
  for (const std::uint8_t byte : title) {
    if (byte >= 0x20 && byte <= 0x7E) {
      text += static_cast<char>(byte);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      // U+FF61 + (byte - 0xA1), three bytes in UTF-8: EF BD A1 .. EF BE 9F.
      const unsigned code = 0xFF61u + (byte - 0xA1u);
      text += static_cast<char>(0xE0 | code >> 12);
      text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      constexpr char Hex[] = "0123456789ABCDEF";
      text += '[';
      text += Hex[byte >> 4];
      text += Hex[byte & 15];
      text += ']';
    }
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

namespace {

// Whether place i is looked at in an image of `imageSize` bytes: the
// ExHiROM place only in an image larger than 4 MiB, and a place only when
// the whole header lies within the image and its bytes were kept.
bool IsCandidate(std::size_t i, const HeaderPlaceBytes& places,
                 std::uint64_t imageSize) {
  const HeaderPlace& place = HeaderPlaces[i];
  if (place.mapping == Mapping::ExHiRom && imageSize <= PlainRomSize) {
    return false;
  }
  const std::uint64_t end = std::uint64_t{place.offset} + CartridgeHeaderSize;
  return end <= imageSize && places[i] != nullptr;
}

}  // namespace

std::optional<CartridgeHeader> FindCartridgeHeader(
    const HeaderPlaceBytes& places, std::uint64_t imageSize,
    std::uint16_t computed) {
  std::optional<CartridgeHeader> first;
  for (std::size_t i = 0; i < HeaderPlaces.size(); ++i) {
    if (!IsCandidate(i, places, imageSize)) continue;
    const HeaderPlace& place = HeaderPlaces[i];
    CartridgeHeader header = ReadHeader(place, places[i], computed);
    if (!IsPlausible(place, header)) continue;
    if (header.checksum == computed) return header;
    if (!first) first = std::move(header);
  }
  return first;
}

std::size_t PlausibleHeaderCount(const HeaderPlaceBytes& places,
                                 std::uint64_t imageSize) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < HeaderPlaces.size(); ++i) {
    if (!IsCandidate(i, places, imageSize)) continue;
    const HeaderPlace& place = HeaderPlaces[i];
    count += IsPlausible(place, ReadHeader(place, places[i], 0));
  }
  return count;
}

std::optional<CartridgeHeader> FindCartridgeHeader(ByteSpan image,
                                                   std::uint64_t imageSize,
                                                   std::uint16_t computed) {
  return FindCartridgeHeader(PlacesIn(image), imageSize, computed);
}

std::size_t PlausibleHeaderCount(ByteSpan image, std::uint64_t imageSize) {
  return PlausibleHeaderCount(PlacesIn(image), imageSize);
}

void StringTableCounter::Add(std::uint64_t offset, ByteSpan bytes) {
  if (extent_.end) return;
  const std::uint64_t end = offset + bytes.size();
  if (end <= FixedStringTableOffset) return;
  std::uint64_t at = std::max<std::uint64_t>(offset, FixedStringTableOffset);
  while (at < end) {
    const std::uint8_t* from = bytes.data() + (at - offset);
    const void* found =
        std::memchr(from, StringTerminator, static_cast<std::size_t>(end - at));
    if (found == nullptr) return;
    at += static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(found) -
                                     from) +
          1;
    if (++extent_.count == FixedStringCount) {
      extent_.end = at;
      return;
    }
  }
}

RomError CheckDump(ByteSpan fileBytes) {
  RomImage rom;
  if (const RomError error = rom.Open(std::make_unique<SpanFile>(fileBytes));
      error != RomError::None) {
    return error;
  }
  std::vector<MonsterRecord> monsters;
  std::vector<ItemRecord> items;
  return DecodeTables(rom, monsters, items).First();
}

bool SurveyRom(File& file, RomInfo& info, RomError& dump) {
  std::uint64_t size = 0;
  if (!file.Size(size)) return false;
  Survey survey(size);
  survey.TakeKnownDigests(file);

  // The kept part (the whole of any accepted image) is read in pieces into
  // one buffer, and hashed as it arrives; then the rest is counted and the
  // dump is tried on it while the digests finish.
  Buffer kept(static_cast<std::size_t>(std::min(size, SurveyKeptSize)));
  {
    hash::ParallelDigests digests =
        survey.StartDigests(ByteSpan(kept.data(), kept.size()), kept.data());
    for (std::size_t at = 0; at < kept.size();) {
      const std::size_t count = std::min(kept.size() - at, KeptReadSize);
      std::size_t got = 0;
      if (!file.Read(kept.data() + at, count, got) || got != count) {
        return false;  // a read failed, or the file was cut short meanwhile
      }
      at += count;
      digests.Arrived(kept.data() + at);
    }
    survey.Count(ByteSpan(kept.data(), kept.size()));
    dump = kept.size() == size ? CheckDump(ByteSpan(kept.data(), kept.size()))
                               : RomError::WrongSize;
    digests.Wait();
  }

  // A file larger than that: the rest a piece at a time.
  Buffer piece;
  for (std::uint64_t at = kept.size(); at < size; at += piece.size()) {
    piece.resize(static_cast<std::size_t>(
        std::min<std::uint64_t>(size - at, ReadPieceSize)));
    std::size_t got = 0;
    if (!file.Read(piece.data(), piece.size(), got) || got != piece.size()) {
      return false;
    }
    const ByteSpan bytes(piece.data(), piece.size());
    hash::ParallelDigests digests = survey.StartDigests(bytes, nullptr);
    survey.Count(bytes);
    digests.Wait();
  }
  survey.Finish(ByteSpan(kept.data(), kept.size()), size, info);
  return true;
}

void SurveyRom(ByteSpan fileBytes, RomInfo& info, RomError& dump) {
  SpanFile file(fileBytes);
  SurveyRom(file, info, dump);  // bytes in memory are always read whole
}

}  // namespace zt8
