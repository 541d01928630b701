#include "rom/rom_compare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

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

// How much of each file one read brings in, into one of a few buffers that
// are used again: small enough that they stay in the cache and their pages
// are touched once, large enough that a read costs little.
constexpr std::size_t PieceSize = 64 * 1024;

// A run of bytes by its ends, ROM offsets.
struct Run {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};
constexpr std::uint64_t NoEnd = UINT64_MAX;

// The record tables, whose bytes the records show.
constexpr std::array<Run, 2> RecordTables{{
    {MonsterTableOffset, MonsterTableOffset + MonsterCount* MonsterRecordSize},
    {ItemTableOffset, ItemTableOffset + ItemCount* ItemRecordSize},
}};

// The checksum bytes of each place a cartridge header may stand (the game's
// own place, where none is found, among them), in the order of
// HeaderPlaces.
std::array<Run, HeaderPlaces.size()> ChecksumPlaces() {
  std::array<Run, HeaderPlaces.size()> places{};
  for (std::size_t i = 0; i < places.size(); ++i) {
    const std::uint64_t at = HeaderPlaces[i].offset + ChecksumBytesAt;
    places[i] = {at, at + 4};
  }
  return places;
}

// Follows the maximal runs of bytes that differ between two images, as the
// bytes of both go by in ascending order. Bytes passed over between two
// calls are left out: a run ends where they begin. Bytes may also belong to
// an undecided range, whether it is left out being told only at the end:
// the bytes are followed in stretches (segments) that each begin afresh
// where bytes were passed over or an undecided range begins or ends, and
// the stretches are joined at the end, without those left out.
class RunFollower {
 public:
  // Compares the next `count` bytes of both images, at ROM offset `at`;
  // `undecided` is the index of the undecided range they lie in, or -1.
  void Compare(std::uint64_t at, const std::uint8_t* a, const std::uint8_t* b,
               std::uint64_t count, int undecided) {
    if (count == 0) return;
    if (segments_.empty() || segments_.back().end != at ||
        segments_.back().undecided != undecided) {
      if (!segments_.empty()) segments_.back().EndRun(segments_.back().end);
      Segment fresh;
      fresh.begin = fresh.end = at;
      fresh.undecided = undecided;
      segments_.push_back(std::move(fresh));
    }
    Segment& s = segments_.back();
    // Equal stretches are passed over with memcmp, a large stretch first
    // and then, within one that differs, small blocks; the bytes of a small
    // block that differs are looked at one by one.
    constexpr std::uint64_t Stretch = 4096;
    constexpr std::uint64_t Block = 64;
    std::uint64_t differing = 0;  // the end of a stretch known to differ
    for (std::uint64_t i = 0; i < count;) {
      if (!s.inRun && i >= differing) {
        const std::uint64_t n = std::min(Stretch, count - i);
        if (std::memcmp(a + i, b + i, static_cast<std::size_t>(n)) == 0) {
          i += n;
          continue;
        }
        differing = i + n;
      }
      const std::uint64_t n = std::min(Block, count - i);
      if (!s.inRun &&
          std::memcmp(a + i, b + i, static_cast<std::size_t>(n)) == 0) {
        i += n;
        continue;
      }
      for (const std::uint64_t end = i + n; i < end; ++i) {
        const bool differs = a[i] != b[i];
        if (differs && !s.inRun) {
          s.inRun = true;
          s.runStart = at + i;
        } else if (!differs) {
          s.EndRun(at + i);
        }
      }
    }
    s.end = at + count;
  }

  // The runs, with undecided range i left out where `leftOut[i]`.
  OtherBytes Finish(std::span<const bool> leftOut) const {
    OtherBytes result;
    const auto emit = [&](const Run& run) {
      ++result.ranges;
      result.bytes += run.end - run.begin;
      if (result.first.size() < OtherBytes::MaxListed) {
        result.first.push_back(
            {static_cast<std::uint32_t>(run.begin),
             static_cast<std::uint32_t>(run.end - run.begin)});
      }
    };
    // A run that reaches the end of its stretch and may go on in the next.
    std::optional<Run> open;
    const auto close = [&] {
      if (open) emit(*open);
      open.reset();
    };
    for (std::size_t i = 0; i < segments_.size(); ++i) {
      Segment s = segments_[i];
      if (i + 1 == segments_.size()) s.EndRun(s.end);
      if (s.undecided >= 0 && leftOut[static_cast<std::size_t>(s.undecided)]) {
        close();
        continue;
      }
      if (open && open->end != s.begin) close();
      if (s.ranges == 0) {
        close();
        continue;
      }
      // The first run, joined to the open one when it begins the stretch.
      Run head = s.first.front();
      if (open && head.begin == s.begin) {
        head.begin = open->begin;
        open.reset();
      } else {
        close();
      }
      if (s.ranges == 1) {
        if (head.end == s.end) {
          open = head;
        } else {
          emit(head);
        }
        continue;
      }
      emit(head);
      // The runs between the first and the last: those listed one by one,
      // the rest (the list is full by then) only counted.
      const std::size_t listed = static_cast<std::size_t>(
          std::min<std::uint64_t>(s.first.size(), s.ranges - 1));
      std::uint64_t listedBytes =
          (s.first[0].end - s.first[0].begin) + (s.last.end - s.last.begin);
      for (std::size_t r = 1; r < listed; ++r) {
        emit(s.first[r]);
        listedBytes += s.first[r].end - s.first[r].begin;
      }
      result.ranges += s.ranges - 1 - listed;
      result.bytes += s.bytes - listedBytes;
      if (s.last.end == s.end) {
        open = s.last;
      } else {
        emit(s.last);
      }
    }
    close();
    return result;
  }

 private:
  struct Segment {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    int undecided = -1;
    std::uint64_t ranges = 0;    // the runs ended so far
    std::uint64_t bytes = 0;     // their bytes
    std::vector<Run> first;      // the first MaxListed of them
    Run last;                    // the last of them
    bool inRun = false;          // a run is being followed,
    std::uint64_t runStart = 0;  // from here

    void EndRun(std::uint64_t at) {
      if (!inRun) return;
      inRun = false;
      ++ranges;
      bytes += at - runStart;
      if (first.size() < OtherBytes::MaxListed) first.push_back({runStart, at});
      last = {runStart, at};
    }
  };
  std::vector<Segment> segments_;
};

// Compares `count` bytes of both images at ROM offset `at`, leaving out the
// `skipped` runs (in any order, they may overlap) and telling the follower
// which of the `undecided` runs (which do not overlap) each byte lies in.
void Follow(RunFollower& follower, std::uint64_t at, const std::uint8_t* a,
            const std::uint8_t* b, std::uint64_t count,
            std::span<const Run> skipped, std::span<const Run> undecided) {
  const std::uint64_t base = at;
  const std::uint64_t end = at + count;
  while (at < end) {
    std::uint64_t skipTo = at;
    for (bool moved = true; moved;) {
      moved = false;
      for (const Run& run : skipped) {
        if (run.begin <= skipTo && skipTo < run.end) {
          skipTo = run.end;
          moved = true;
        }
      }
    }
    if (skipTo > at) {
      at = std::min(skipTo, end);
      continue;
    }
    std::uint64_t next = end;
    for (const Run& run : skipped) {
      if (run.begin > at) next = std::min(next, run.begin);
    }
    int within = -1;
    for (std::size_t i = 0; i < undecided.size(); ++i) {
      const Run& run = undecided[i];
      if (run.begin <= at && at < run.end) {
        within = static_cast<int>(i);
        next = std::min(next, run.end);
      } else if (run.begin > at) {
        next = std::min(next, run.begin);
      }
    }
    follower.Compare(at, a + (at - base), b + (at - base), next - at, within);
    at = next;
  }
}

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

namespace {

// The blocks of the image that the record readers read (whole blocks of
// the ROM reader's cache), kept while the image goes by, and read back
// through the dump's own steps as a file of which they are all there is.
class KeptBlocks final : public File {
 public:
  KeptBlocks() {
    for (const Run& table : RecordTables) {
      for (std::uint64_t at = table.begin - table.begin % BlockSize;
           at < table.end; at += BlockSize) {
        blocks_.push_back({at, ByteBuffer(BlockSize)});
      }
    }
  }

  // Keeps what of the blocks lies in `bytes`, at ROM offset `at`.
  void Take(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    for (Block& block : blocks_) {
      const std::uint64_t from = std::max(at, block.start);
      const std::uint64_t to =
          std::min(at + bytes.size(), block.start + BlockSize);
      if (from >= to) continue;
      std::memcpy(block.bytes.data() + (from - block.start),
                  bytes.data() + (from - at),
                  static_cast<std::size_t>(to - from));
    }
  }

  bool Size(std::uint64_t& size) override {
    size = 0;
    return false;
  }
  bool Seek(std::uint32_t position) override {
    at_ = position;
    return true;
  }
  // Only what was kept can be read.
  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    got = 0;
    for (const Block& block : blocks_) {
      if (at_ >= block.start && at_ + count <= block.start + BlockSize) {
        std::memcpy(buffer, block.bytes.data() + (at_ - block.start), count);
        got = count;
        at_ += count;
        return true;
      }
    }
    return false;
  }
  bool Write(const void*, std::size_t) override { return false; }

 private:
  static constexpr std::uint64_t BlockSize = RomBlockCache::BlockSize;
  struct Block {
    std::uint64_t start;
    ByteBuffer bytes;
  };
  std::vector<Block> blocks_;
  std::uint64_t at_ = 0;
};

}  // namespace

namespace {

// Pairs the strings of the two string tables by number as the bytes of
// each go by, and keeps the pairs whose codes differ. A string is kept only
// until the other table's string of its number has gone by: the strings
// waiting are those of the table that is ahead, by as many bytes as the
// two tables' strings so far differ in length.
class StringPairs {
 public:
  struct Pair {
    std::uint16_t number = 0;
    std::vector<std::uint8_t> oldCodes, newCodes;
  };

  // Takes the next bytes of the string table of image `side` (0 the old).
  void Take(std::size_t side, std::span<const std::uint8_t> bytes) {
    Table& table = tables_[side];
    Table& other = tables_[1 - side];
    while (!bytes.empty()) {
      const void* found =
          std::memchr(bytes.data(), StringTerminator, bytes.size());
      const std::size_t codes =
          found == nullptr
              ? bytes.size()
              : static_cast<std::size_t>(
                    static_cast<const std::uint8_t*>(found) - bytes.data());
      table.current.insert(table.current.end(), bytes.begin(),
                           bytes.begin() + static_cast<std::ptrdiff_t>(codes));
      if (found == nullptr) break;
      bytes = bytes.subspan(codes + 1);
      if (table.ended == FixedStringCount) {  // past the last string
        table.current.clear();
        continue;
      }
      const auto number = static_cast<std::uint16_t>(table.ended++);
      if (other.waiting.empty()) {
        table.waiting.push_back(std::move(table.current));
      } else {
        if (other.waiting.front() != table.current) {
          Pair pair{number, std::move(other.waiting.front()),
                    std::move(table.current)};
          if (side == 0) std::swap(pair.oldCodes, pair.newCodes);
          differing_.push_back(std::move(pair));
        }
        other.waiting.pop_front();
      }
      table.current.clear();
    }
  }

  // The pairs of differing strings so far, in number order.
  std::span<const Pair> Differing() const { return differing_; }

 private:
  struct Table {
    std::vector<std::uint8_t> current;              // the string being read
    std::deque<std::vector<std::uint8_t>> waiting;  // ended, not yet paired
    std::size_t ended = 0;                          // strings ended so far
  };
  std::array<Table, 2> tables_;
  std::vector<Pair> differing_;
};

// Whether any byte of `runs` that lies within the `count` bytes of both
// images at ROM offset `at` differs.
bool RunsDiffer(std::uint64_t at, const std::uint8_t* a, const std::uint8_t* b,
                std::uint64_t count, std::span<const Run> runs) {
  for (const Run& run : runs) {
    const std::uint64_t from = std::max(at, run.begin);
    const std::uint64_t to = std::min(at + count, run.end);
    if (from < to && std::memcmp(a + (from - at), b + (from - at),
                                 static_cast<std::size_t>(to - from)) != 0) {
      return true;
    }
  }
  return false;
}

// One image as decoded: its records and where its checksum bytes stand.
struct DecodedImage {
  std::vector<MonsterRecord> monsters;
  std::vector<ItemRecord> items;
  // The ROM offset of the cartridge header's complement and checksum (four
  // bytes): those of the header found, else of the HiROM place, where the
  // game's header stands.
  std::uint32_t checksumBytes = 0;
};

}  // namespace

class ImagePair::Follower {
 public:
  RunFollower runs;     // the runs of other bytes
  StringPairs strings;  // the strings that differ
  // A byte left out of the runs differs.
  bool leftOutDiffer = false;
};

struct ImagePair::Side {
  Side(File& f, std::uint64_t fileSize, std::uint32_t header, unsigned digests,
       bool hashOnThreads)
      : file(&f),
        headerOffset(header),
        romSize(fileSize - header),
        hashing(std::in_place, set, digests, PieceSize, hashOnThreads),
        sum(romSize) {
    auto kept = std::make_unique<KeptBlocks>();
    blocks = kept.get();
    rom.Attach(std::move(kept), 0);
  }

  // Takes the piece of `bytes` at ROM offset `at`, the next one.
  void Take(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    const std::uint64_t end = at + bytes.size();
    blocks->Take(at, bytes);
    for (std::size_t i = 0; i < HeaderPlaces.size(); ++i) {
      const std::uint64_t from =
          std::max<std::uint64_t>(at, HeaderPlaces[i].offset);
      const std::uint64_t to = std::min<std::uint64_t>(
          end, std::uint64_t{HeaderPlaces[i].offset} + CartridgeHeaderSize);
      if (from >= to) continue;
      std::memcpy(places[i].data() + (from - HeaderPlaces[i].offset),
                  bytes.data() + (from - at),
                  static_cast<std::size_t>(to - from));
    }
    // The string table, as far as its last string: counted, and its
    // strings' first codes kept for the names; the bytes are also left in
    // `tableBytes` for the comparison of the strings.
    tableBytes = {};
    if (!strings.Extent().end && end > FixedStringTableOffset) {
      strings.Add(at, bytes);
      const std::uint64_t from =
          std::max<std::uint64_t>(at, FixedStringTableOffset);
      const std::uint64_t to = strings.Extent().end.value_or(end);
      tableBytes = bytes.subspan(static_cast<std::size_t>(from - at),
                                 static_cast<std::size_t>(to - from));
      rom.strings().Append(tableBytes);
    }
    // The checksum is summed while it may be needed: while two plausible
    // headers may yet be found, among those seen and those to come.
    if (summing) {
      sum.Add(at, bytes);
      std::size_t toCome = 0;
      for (const HeaderPlace& place : HeaderPlaces) {
        const std::uint64_t placeEnd =
            std::uint64_t{place.offset} + CartridgeHeaderSize;
        toCome += placeEnd > end && placeEnd <= romSize &&
                  (place.mapping != Mapping::ExHiRom || romSize > PlainRomSize);
      }
      summing = PlausibleHeaderCount(Places(end), romSize) + toCome > 1;
    }
    readTo = end;
  }

  // The header places whose bytes have all gone by once `readTo` bytes
  // have.
  HeaderPlaceBytes Places(std::uint64_t read) const {
    HeaderPlaceBytes seen{};
    for (std::size_t i = 0; i < HeaderPlaces.size(); ++i) {
      if (std::uint64_t{HeaderPlaces[i].offset} + CartridgeHeaderSize <= read) {
        seen[i] = places[i].data();
      }
    }
    return seen;
  }

  // Where the string table ends, or NoEnd while that is not known.
  std::uint64_t StringsEnd() const {
    return strings.Extent().end.value_or(readTo == romSize ? romSize : NoEnd);
  }

  File* file;
  std::uint32_t headerOffset;
  std::uint64_t romSize;     // the image without its copier header
  std::uint64_t readTo = 0;  // the ROM bytes read so far
  bool reading = true;
  bool ok = false;
  RomError error = RomError::None;
  hash::DigestSet set;
  std::optional<hash::StreamDigests> hashing;
  Digests digests;
  // What is kept of the image.
  KeptBlocks* blocks;  // the ROM reader's file
  RomImage rom;
  std::array<std::array<std::uint8_t, CartridgeHeaderSize>, HeaderPlaces.size()>
      places{};
  StringTableCounter strings;
  MirroredSum sum;
  bool summing = true;
  DecodedImage image;
  std::span<const std::uint8_t> piece;       // the piece read last
  std::span<const std::uint8_t> tableBytes;  // of it, the string table's
};

ImagePair::ImagePair(unsigned digests)
    : digests_(digests), follower_(std::make_unique<Follower>()) {}
ImagePair::~ImagePair() = default;

bool ImagePair::Attach(std::size_t side, File& file, std::uint64_t size,
                       RomError& error) {
  error = RomError::None;
  std::uint32_t headerOffset = 0;
  if (!HeaderOffsetForSize(size, headerOffset)) {
    error = RomError::WrongSize;
    return false;
  }
  // The new image's digests are fed on threads of their own. The old one's
  // are too where the machine runs a thread for each digest of both images
  // and one more for the reader at a time: the reader then only reads and
  // compares, and keeps pace with the digests. With fewer, they are fed
  // by the thread that reads and compares both files, so that two CPUs run
  // two threads for two files without taking turns.
  const std::size_t threads =
      2 * static_cast<std::size_t>(std::popcount(digests_)) + 1;
  const bool onThreads = side != 0 || hash::ThreadsAtOnce() >= threads;
  sides_[side] =
      std::make_unique<Side>(file, size, headerOffset, digests_, onThreads);
  return true;
}

void ImagePair::AttachSame() { same_ = true; }

bool ImagePair::ReadPiece(std::uint64_t number) {
  const std::uint64_t at = number * PieceSize;
  bool any = false;
  for (std::size_t i = 0; i < sides_.size(); ++i) {
    if (!sides_[i] || !sides_[i]->reading) continue;
    Side& s = *sides_[i];
    s.piece = {};
    if (at >= s.romSize) {
      s.reading = false;
      s.ok = true;
      continue;
    }
    const std::span<std::uint8_t> buffer = s.hashing->Next();
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(PieceSize, s.romSize - at));
    std::size_t got = 0;
    if (!s.file->Read(buffer.data(), count, got) || got != count) {
      // A read failed, or the file was cut short meanwhile. The old image
      // is told of first: without it the new one is not needed.
      s.reading = false;
      if (&s == sides_[0].get() && sides_[1]) sides_[1]->reading = false;
      continue;
    }
    s.hashing->Arrived(count);
    s.piece = buffer.first(count);
    s.Take(at, s.piece);
    if (sides_[1]) follower_->strings.Take(i, s.tableBytes);
    any = true;
  }
  // The bytes both images have, outside the regions the records show.
  if (sides_[1] && !sides_[0]->piece.empty() && !sides_[1]->piece.empty()) {
    const Side& a = *sides_[0];
    const Side& b = *sides_[1];
    const std::uint64_t length = std::min(a.romSize, b.romSize);
    const std::uint64_t count =
        std::min<std::uint64_t>(std::min(a.piece.size(), b.piece.size()),
                                at < length ? length - at : 0);
    const std::uint64_t stringsEnd = std::max(a.StringsEnd(), b.StringsEnd());
    const std::array<Run, 3> skipped{RecordTables[0], RecordTables[1],
                                     Run{FixedStringTableOffset, stringsEnd}};
    const auto checksums = ChecksumPlaces();
    Follow(follower_->runs, at, a.piece.data(), b.piece.data(), count, skipped,
           checksums);
    Follower& f = *follower_;
    f.leftOutDiffer =
        f.leftOutDiffer ||
        RunsDiffer(at, a.piece.data(), b.piece.data(), count, skipped) ||
        RunsDiffer(at, a.piece.data(), b.piece.data(), count, checksums);
  }
  return any;
}

void ImagePair::DecodeSide(Side& s) {
  if (!s.strings.Extent().end) s.rom.strings().atEnd = true;  // ran out
  DecodedImage& image = s.image;
  if (s.error = DecodeTables(s.rom, image.monsters, image.items).First();
      s.error != RomError::None) {
    s.ok = false;
    return;
  }
  // The image's checksum tells plausible headers apart; with one or none
  // there is nothing to tell, and it was not summed.
  const HeaderPlaceBytes places = s.Places(s.romSize);
  const std::uint16_t computed =
      PlausibleHeaderCount(places, s.romSize) > 1 ? s.sum.Value() : 0;
  const std::optional<CartridgeHeader> header =
      FindCartridgeHeader(places, s.romSize, computed);
  image.checksumBytes =
      (header ? header->offset : GameHeaderPlace) + ChecksumBytesAt;
}

void ImagePair::Read() {
  for (const std::unique_ptr<Side>& side : sides_) {
    if (!side) continue;
    // The copier header is passed over: it is neither hashed nor kept.
    const std::span<std::uint8_t> buffer = side->hashing->Next();
    std::size_t got = 0;
    if (!side->file->Seek(0) ||
        (side->headerOffset != 0 &&
         (!side->file->Read(buffer.data(), side->headerOffset, got) ||
          got != side->headerOffset))) {
      side->reading = false;
    }
  }
  if (!sides_[0]->reading && sides_[1]) sides_[1]->reading = false;
  for (std::uint64_t number = 0; ReadPiece(number); ++number) {
  }
  for (const std::unique_ptr<Side>& side : sides_) {
    if (!side) continue;
    if (side->ok) DecodeSide(*side);
    side->hashing->Finish();
    side->digests = side->set.Final(digests_);
  }
}

bool ImagePair::Outcome(std::size_t side, RomError& error) const {
  const Side& s = *sides_[same_ ? 0 : side];
  error = s.ok ? RomError::None : s.error;
  return s.ok;
}

const Digests& ImagePair::RomDigests(std::size_t side) const {
  return sides_[same_ ? 0 : side]->digests;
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
  std::vector<Run> runs;
  for (const ByteRange& range : skipped) {
    runs.push_back({range.offset, std::uint64_t{range.offset} + range.length});
  }
  RunFollower follower;
  Follow(follower, 0, oldRom.data(), newRom.data(),
         std::min(oldRom.size(), newRom.size()), runs, {});
  return follower.Finish({});
}

RomDiff ImagePair::Compare() const {
  const Side& a = *sides_[0];
  const Side& b = *sides_[same_ ? 0 : 1];
  RomDiff diff;
  diff.oldMonsters = a.image.monsters;
  diff.newMonsters = b.image.monsters;
  diff.oldItems = a.image.items;
  diff.newItems = b.image.items;
  diff.monsters = CompareRecords(
      std::span<const MonsterRecord>(diff.oldMonsters), diff.newMonsters);
  diff.items =
      CompareRecords(std::span<const ItemRecord>(diff.oldItems), diff.newItems);
  diff.oldSize = a.romSize;
  diff.newSize = b.romSize;
  diff.sizeChanged = diff.oldSize != diff.newSize;
  // One file against itself: nothing of it differs.
  if (same_) return diff;

  // The checksum bytes of the header each image names are left out.
  std::array<bool, HeaderPlaces.size()> leftOut{};
  const auto checksums = ChecksumPlaces();
  for (std::size_t i = 0; i < checksums.size(); ++i) {
    leftOut[i] = checksums[i].begin == a.image.checksumBytes ||
                 checksums[i].begin == b.image.checksumBytes;
  }
  diff.otherBytes = follower_->runs.Finish(leftOut);

  // A string whose text differs is listed unless its change shows in the
  // name of every record that names it, in either image: unless some record
  // names it and every such record's name differs between the images. A
  // string that a record names whose name stays the same (the change lies
  // past the bytes a name holds) is listed as one that no record names is.
  enum class Naming : std::uint8_t { None, AllShow, SomeHide };
  std::vector<Naming> naming(FixedStringCount, Naming::None);
  const auto name = [&](const auto& before, const auto& after) {
    const bool shows = !SameName(before.name, after.name);
    for (const std::uint16_t nameId : {before.nameId, after.nameId}) {
      if (nameId >= naming.size()) continue;
      Naming& n = naming[nameId];
      n = !shows ? Naming::SomeHide : n == Naming::None ? Naming::AllShow : n;
    }
  };
  const auto names = [&](const auto& before, const auto& after) {
    for (std::size_t r = 0; r < std::min(before.size(), after.size()); ++r) {
      name(before[r], after[r]);
    }
  };
  names(diff.oldMonsters, diff.newMonsters);
  names(diff.oldItems, diff.newItems);
  for (const StringPairs::Pair& pair : follower_->strings.Differing()) {
    if (naming[pair.number] == Naming::AllShow) continue;
    StringChange change{pair.number, FixedStringText(pair.oldCodes),
                        FixedStringText(pair.newCodes)};
    // Codes that differ may still read as the same text.
    if (change.oldText != change.newText) {
      diff.strings.push_back(std::move(change));
    }
  }
  diff.bytesDiffer = follower_->leftOutDiffer || diff.otherBytes.ranges != 0;
  return diff;
}

RomError CompareImages(std::span<const std::uint8_t> oldRom,
                       std::span<const std::uint8_t> newRom, RomDiff& diff) {
  ImagePair pair(0);
  SpanFile oldFile(oldRom), newFile(newRom);
  RomError error = RomError::None;
  if (!pair.Attach(0, oldFile, oldRom.size(), error) ||
      !pair.Attach(1, newFile, newRom.size(), error)) {
    return error;
  }
  pair.Read();
  for (std::size_t side = 0; side < 2; ++side) {
    // Bytes in memory are never cut short; were they, the first read,
    // the monsters', would have failed.
    if (!pair.Outcome(side, error)) {
      return error == RomError::None ? RomError::MonsterReadFailed : error;
    }
  }
  diff = pair.Compare();
  return RomError::None;
}

}  // namespace zt8
