// Comparing two images: record pairs made by hand, one per kind of field;
// the runs of other bytes at the regions' edges; a change of size.
#include "rom/rom_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "model/fields.h"
#include "rom/hash/parallel_digests.h"
#include "rom/rom_image.h"
#include "sample_rom.h"

namespace zt8 {
namespace {

using Bytes = std::vector<std::uint8_t>;

template <typename Record, std::size_t N>
std::vector<std::string> Keys(const std::array<Field<Record>, N>& table,
                              const std::vector<RecordChanges>& changes) {
  std::vector<std::string> keys;
  for (const RecordChanges& record : changes) {
    for (const std::uint8_t entry : record.entries) {
      keys.push_back(std::to_string(record.index) + ":" +
                     std::string(table[entry].key));
    }
  }
  return keys;
}

Name NameOf(const char* text) {
  Name name{};
  std::strncpy(name.data(), text, NameSize - 1);
  return name;
}

// A monster decoded from bytes, with bit `bit` of them inverted (none when
// negative): a change made to the record's bytes, as a hack makes it.
MonsterRecord MonsterWithBit(int bit) {
  MonsterRecord base{};
  base.attack = 730;
  base.actions[1] = 0x0FF;  // bits 121..129, across bytes 15 and 16
  std::array<std::uint8_t, MonsterRecordSize> bytes =
      sample::PackMonsterRecord(base);
  if (bit >= 0) bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
  MonsterRecord record{};
  UnpackMonsterRecord(bytes, record);
  return record;
}

TEST(CompareRecordsTest, EachKindOfFieldIsFoundByItself) {
  struct Case {
    const char* what;
    int bit;  // inverted in the new monster's bytes
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"a grade (炎, bits 244-245)", 245, {"0:炎"}},
      {"a 9-bit action, its top bit in the next byte", 129, {"0:action2"}},
      {"the same action's low bit", 121, {"0:action2"}},
      {"a bit no field reads (byte 23)", 23 * 8, {}},
  };
  const MonsterRecord before = MonsterWithBit(-1);
  for (const Case& c : cases) {
    const std::vector<MonsterRecord> a{before}, b{MonsterWithBit(c.bit)};
    EXPECT_EQ(Keys(MonsterFields, CompareRecords(std::span(a), b)), c.keys)
        << c.what;
  }
}

TEST(CompareRecordsTest, FlagsAndNamesOfItems) {
  ItemRecord a{};
  a.nameId = 7;
  a.name = NameOf("\x83\x41");  // ア
  std::vector<ItemRecord> before(3, a), after(3, a);
  for (std::size_t i = 0; i < 3; ++i) {
    before[i].index = after[i].index = static_cast<std::uint8_t>(i);
  }
  after[0].cursed = 1;                 // a flag
  after[1].name = NameOf("\x83\x43");  // the string edited, same nameId
  after[2].nameId = 8;                 // another string named
  after[2].name = NameOf("\x83\x43");
  // A byte past the terminator is not part of the name.
  before[0].name[5] = 'x';
  EXPECT_EQ(
      Keys(ItemFields, CompareRecords(std::span(before), after)),
      (std::vector<std::string>{"0:cursed", "1:name", "2:nameId", "2:name"}));
  EXPECT_TRUE(CompareRecords(std::span(before), before).empty());
}

TEST(CompareOtherBytesTest, RunsAreMaximalAndEndAtSkippedRanges) {
  Bytes a(0x100), b(0x100);
  const auto flip = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) b[i] ^= 0x5A;
  };
  flip(0x10, 2);  // adjacent to the next: one run of 4
  flip(0x12, 2);
  flip(0x15, 1);  // one equal byte between: a run of its own
  flip(0x3E, 4);  // across the start of the skipped 0x40..0x4F
  flip(0x4E, 4);  // across its end
  flip(0xFF, 1);  // the last byte
  const OtherBytes other = CompareOtherBytes(a, b, {{0x40, 0x10}});
  EXPECT_EQ(other.first,
            (std::vector<ByteRange>{
                {0x10, 4}, {0x15, 1}, {0x3E, 2}, {0x50, 2}, {0xFF, 1}}));
  EXPECT_EQ(other.ranges, 5u);
  EXPECT_EQ(other.bytes, 10u);
}

TEST(CompareOtherBytesTest, CountsAllRunsListsTheFirstHundred) {
  Bytes a(1000), b(1000);
  for (std::size_t i = 0; i < b.size(); i += 2) b[i] = 1;
  const OtherBytes other = CompareOtherBytes(a, b, {});
  EXPECT_EQ(other.ranges, 500u);
  EXPECT_EQ(other.bytes, 500u);
  ASSERT_EQ(other.first.size(), OtherBytes::MaxListed);
  EXPECT_EQ(other.first.back(), (ByteRange{198, 1}));
}

TEST(CompareImagesTest, ASizeChangeIsToldAndTheCommonLengthCompared) {
  const Bytes plain = sample::BuildSampleRom({});
  sample::SampleOptions large;
  large.layout = sample::RomLayout::Plain6MiB;
  Bytes big = sample::BuildSampleRom(large);
  // The large image with the small one's first 4 MiB: only the header
  // (whose checksum bytes are left out) and the size may differ, and the
  // bytes past 4 MiB are not compared.
  std::copy(plain.begin(), plain.end(), big.begin());
  DecodedImage oldImage, newImage;
  ASSERT_EQ(DecodeImage(plain, 0, oldImage), RomError::None);
  ASSERT_EQ(DecodeImage(big, 0, newImage), RomError::None);
  const RomDiff diff = CompareImages(oldImage, newImage);
  EXPECT_TRUE(diff.sizeChanged);
  EXPECT_EQ(diff.oldSize, PlainRomSize);
  EXPECT_EQ(diff.newSize, LargeRomSize);
  EXPECT_EQ(diff.otherBytes.ranges, 0u);
  EXPECT_TRUE(diff.monsters.empty() && diff.items.empty());
  EXPECT_FALSE(diff.Empty());
}

TEST(CompareImagesTest, TheKnownRegionsAreLeftOutAtTheirEdges) {
  Bytes a = sample::BuildSampleRom({});
  DecodedImage image;
  ASSERT_EQ(DecodeImage(a, 0, image), RomError::None);
  Bytes b = a;
  const std::uint32_t monstersEnd =
      MonsterTableOffset + MonsterCount * MonsterRecordSize;
  for (const std::uint32_t at :
       {MonsterTableOffset - 1, monstersEnd, ItemTableOffset - 1,
        FixedStringTableOffset - 1,
        static_cast<std::uint32_t>(image.stringTableEnd),
        sample::SampleHiRomHeader + 0x1C, sample::SampleHiRomHeader + 0x1F,
        sample::SampleHiRomHeader + 0x1B}) {
    b[at] ^= 0xFF;
  }
  DecodedImage other;
  ASSERT_EQ(DecodeImage(b, 0, other), RomError::None);
  const RomDiff diff = CompareImages(image, other);
  EXPECT_EQ(diff.otherBytes.first,
            (std::vector<ByteRange>{
                {sample::SampleHiRomHeader + 0x1B, 1},
                {MonsterTableOffset - 1, 1},
                {monstersEnd, 1},
                {ItemTableOffset - 1, 1},
                {FixedStringTableOffset - 1, 1},
                {static_cast<std::uint32_t>(image.stringTableEnd), 1}}));
}

// A file over bytes in memory that a file system maps: its view is the
// bytes themselves; `shortBy` bytes fewer are read than its size says.
class MappedFile final : public File {
 public:
  MappedFile(const Bytes& bytes, bool mapped, std::size_t shortBy = 0)
      : bytes_(bytes), mapped_(mapped), shortBy_(shortBy) {}
  bool Size(std::uint64_t& size) override {
    size = bytes_.size();
    return true;
  }
  bool Seek(std::uint32_t position) override {
    at_ = position;
    return true;
  }
  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    const std::size_t end = bytes_.size() - shortBy_;
    got = at_ < end ? std::min(count, end - at_) : 0;
    std::memcpy(buffer, bytes_.data() + at_, got);
    at_ += got;
    return true;
  }
  bool Write(const void*, std::size_t) override { return false; }
  std::unique_ptr<FileView> View() override {
    struct Seen final : FileView {
      explicit Seen(std::span<const std::uint8_t> b) : bytes(b) {}
      std::span<const std::uint8_t> Bytes() const override { return bytes; }
      std::span<const std::uint8_t> bytes;
    };
    if (!mapped_) return nullptr;
    return std::make_unique<Seen>(bytes_);
  }

 private:
  const Bytes& bytes_;
  bool mapped_;
  std::size_t shortBy_;
  std::size_t at_ = 0;
};

TEST(ImagePairTest, SeenInPlaceOrReadTheImagesAndTheirDigestsAreTheSame) {
  const Bytes plain = sample::BuildSampleRom({});
  Bytes headered(CopierHeaderSize + plain.size(), 0x55);
  std::copy(plain.begin(), plain.end(), headered.begin() + CopierHeaderSize);
  hash::DigestSet set;
  set.sha1.Update(plain);
  const Digests sha1Only = set.Final(hash::Sha1Digest);
  for (const bool mapped : {true, false}) {
    SCOPED_TRACE(mapped ? "mapped" : "read");
    ImagePair pair(hash::Sha1Digest);
    MappedFile old(plain, mapped), changed(headered, mapped);
    RomError error = RomError::PositioningFailed;
    ASSERT_TRUE(pair.Add(0, old, plain.size(), error));
    ASSERT_TRUE(pair.Add(1, changed, headered.size(), error));
    EXPECT_EQ(error, RomError::None);
    pair.Finish();
    EXPECT_EQ(pair.RomDigests(0), sha1Only);  // the others left zero
    EXPECT_EQ(pair.RomDigests(1), sha1Only);  // without the copier header
    const RomDiff diff = CompareImages(pair.Image(0), pair.Image(1));
    EXPECT_TRUE(diff.Empty());
    EXPECT_EQ(diff.newMonsters.size(), MonsterCount);
  }
  // A file that turns out shorter than its size, or whose view is not the
  // whole file, is read; the short read fails with no decoding error.
  ImagePair pair(hash::AllDigests);
  MappedFile cut(plain, false, 1);
  RomError error = RomError::PositioningFailed;
  EXPECT_FALSE(pair.Add(0, cut, plain.size(), error));
  EXPECT_EQ(error, RomError::None);
  EXPECT_FALSE(pair.Add(1, cut, plain.size() - 1, error));
  EXPECT_EQ(error, RomError::WrongSize);
}

}  // namespace
}  // namespace zt8
