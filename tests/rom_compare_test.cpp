// Comparing two images: record pairs made by hand, one per kind of field;
// the runs of other bytes at the regions' edges; a change of size; the
// strings whose change no record's name shows; images that differ only in what
// is not listed.
#include "rom/rom_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "model/fields.h"
#include "rom/hash/parallel_digests.h"
#include "rom/rom_image.h"
#include "rom/rom_survey.h"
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
  RomDiff diff;
  ASSERT_EQ(CompareImages(plain, big, diff), RomError::None);
  EXPECT_TRUE(diff.sizeChanged);
  EXPECT_EQ(diff.oldSize, PlainRomSize);
  EXPECT_EQ(diff.newSize, LargeRomSize);
  EXPECT_EQ(diff.otherBytes.ranges, 0u);
  EXPECT_TRUE(diff.monsters.empty() && diff.items.empty());
  EXPECT_FALSE(diff.Empty());
}

// Where the string table ends: just past its last string's terminator.
std::uint32_t StringTableEnd(const Bytes& rom) {
  StringTableCounter counter;
  counter.Add(0, rom);
  return static_cast<std::uint32_t>(counter.Extent().end.value_or(rom.size()));
}

TEST(CompareImagesTest, TheKnownRegionsAreLeftOutAtTheirEdges) {
  const Bytes a = sample::BuildSampleRom({});
  const std::uint32_t stringsEnd = StringTableEnd(a);
  Bytes b = a;
  const std::uint32_t monstersEnd =
      MonsterTableOffset + MonsterCount * MonsterRecordSize;
  for (const std::uint32_t at :
       {MonsterTableOffset - 1, monstersEnd, ItemTableOffset - 1,
        FixedStringTableOffset - 1, stringsEnd,
        sample::SampleHiRomHeader + 0x1C, sample::SampleHiRomHeader + 0x1F,
        sample::SampleHiRomHeader + 0x1B}) {
    b[at] ^= 0xFF;
  }
  RomDiff diff;
  ASSERT_EQ(CompareImages(a, b, diff), RomError::None);
  EXPECT_EQ(diff.otherBytes.first,
            (std::vector<ByteRange>{{sample::SampleHiRomHeader + 0x1B, 1},
                                    {MonsterTableOffset - 1, 1},
                                    {monstersEnd, 1},
                                    {ItemTableOffset - 1, 1},
                                    {FixedStringTableOffset - 1, 1},
                                    {stringsEnd, 1}}));
}

// A file over bytes in memory; `shortBy` bytes fewer are read than its
// size says, as when another program cuts it short during the run.
class BytesFile final : public File {
 public:
  explicit BytesFile(const Bytes& bytes, std::size_t shortBy = 0)
      : bytes_(bytes), shortBy_(shortBy) {}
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

 private:
  const Bytes& bytes_;
  std::size_t shortBy_;
  std::size_t at_ = 0;
};

// The runs of other bytes by their definition, one byte at a time: every
// byte of the common length outside the known regions that differs, runs
// ending at a byte that is equal or left out.
OtherBytes RunsOneByOne(const Bytes& a, const Bytes& b,
                        const std::vector<ByteRange>& regions) {
  OtherBytes runs;
  std::size_t start = 0;
  bool in = false;
  const std::size_t length = std::min(a.size(), b.size());
  for (std::size_t i = 0; i <= length; ++i) {
    bool differs = i < length && a[i] != b[i];
    for (const ByteRange& r : regions) {
      if (i >= r.offset && i < std::uint64_t{r.offset} + r.length)
        differs = false;
    }
    if (differs && !in) {
      in = true;
      start = i;
    } else if (!differs && in) {
      in = false;
      ++runs.ranges;
      runs.bytes += i - start;
      if (runs.first.size() < OtherBytes::MaxListed) {
        runs.first.push_back({static_cast<std::uint32_t>(start),
                              static_cast<std::uint32_t>(i - start)});
      }
    }
  }
  return runs;
}

void Flip(Bytes& bytes, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i) bytes[i] ^= 0x5A;
}

// A second plausible header, at the LoROM place, whose checksum is the
// image's: it is the one taken, and its checksum bytes are left out.
void AddMatchingLoRomHeader(Bytes& rom) {
  constexpr std::size_t place = 0x7FC0;
  rom[place + 0x15] = 0x20;  // a LoROM map mode
  // The checksum and its complement add the same to the sum whatever they
  // are: set them after summing.
  rom[place + 0x1C] = rom[place + 0x1D] = 0;
  rom[place + 0x1E] = rom[place + 0x1F] = 0xFF;
  const std::uint16_t sum = ImageChecksum(rom);
  rom[place + 0x1C] = static_cast<std::uint8_t>(~sum & 0xFF);
  rom[place + 0x1D] = static_cast<std::uint8_t>(~sum >> 8);
  rom[place + 0x1E] = static_cast<std::uint8_t>(sum & 0xFF);
  rom[place + 0x1F] = static_cast<std::uint8_t>(sum >> 8);
}

// The strings of an image's string table, as code bytes without their
// terminators.
std::vector<Bytes> StringsOf(const Bytes& rom) {
  std::vector<Bytes> strings(1);
  for (std::size_t at = FixedStringTableOffset; strings.size() <= 959; ++at) {
    if (rom[at] == 0xAC) {
      strings.emplace_back();
    } else {
      strings.back().push_back(rom[at]);
    }
  }
  strings.pop_back();
  return strings;
}

// The image with its string table written anew from `strings`.
void PutStrings(Bytes& rom, const std::vector<Bytes>& strings) {
  std::size_t at = FixedStringTableOffset;
  for (const Bytes& string : strings) {
    std::copy(string.begin(), string.end(),
              rom.begin() + static_cast<std::ptrdiff_t>(at));
    at += string.size();
    rom[at++] = 0xAC;
  }
}

// The strings some record names, by number.
std::vector<bool> NamedStrings(const Bytes& rom) {
  RomDiff itself;
  EXPECT_EQ(CompareImages(rom, rom, itself), RomError::None);
  std::vector<bool> named(959);
  for (const MonsterRecord& m : itself.oldMonsters) named[m.nameId] = true;
  for (const ItemRecord& i : itself.oldItems) named[i.nameId] = true;
  return named;
}

// The strings no record names are listed by number, whole, old → new; a
// string a record names shows as the record's name, and is listed as well
// when the names its records show stay the same; bytes that only the
// checksum or no field reads are said to differ, and nothing is listed.
TEST(CompareImagesTest, StringsNoRecordNamesAndWhatIsNeverListed) {
  const Bytes sample = sample::BuildSampleRom({});
  const std::vector<bool> named = NamedStrings(sample);
  const auto unnamed = static_cast<std::uint16_t>(
      std::find(named.begin(), named.end(), false) - named.begin());
  const auto second = static_cast<std::uint16_t>(
      std::find(named.begin() + unnamed + 1, named.end(), false) -
      named.begin());
  const auto isNamed = static_cast<std::uint16_t>(
      std::find(named.begin(), named.end(), true) - named.begin());
  const auto longNamed = static_cast<std::uint16_t>(
      std::find(named.begin() + isNamed + 1, named.end(), true) -
      named.begin());
  ASSERT_LT(second, 959);
  ASSERT_LT(longNamed, 959);
  // あ い う (codes 0x0C..0x0E), as the game's character set has them.
  const std::string a = "\x82\xA0", i = "\x82\xA2", u = "\x82\xA4";
  const std::string empty = "\x81\x7C\x81\x7C\x81\x7C";  // －－－
  const Bytes ai{0x0C, 0x0D};
  // Twenty あ: 40 bytes, more than a name's 31.
  const Bytes longCodes(20, 0x0C);
  std::string longText;
  for (int n = 0; n < 20; ++n) longText += a;
  const auto withString = [](std::uint16_t n, Bytes codes) {
    return [n, codes](Bytes& rom) {
      std::vector<Bytes> strings = StringsOf(rom);
      strings[n] = codes;
      PutStrings(rom, strings);
    };
  };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> edit;  // of the new image
    std::vector<StringChange> strings;
    bool recordsChanged = false;
    bool onlyUnlisted = false;
  };
  const Case cases[] = {
      {"a string no record names",
       withString(unnamed, {0x0E}),
       {{unnamed, a + i, u}}},
      {"a string a record names: its name changes",
       withString(isNamed, {0x0E}),
       {},
       true},
      {"a string a record names, changed past what its name shows: listed",
       [&](Bytes& rom) {
         Bytes codes = longCodes;
         codes.push_back(0x0E);
         withString(longNamed, codes)(rom);
       },
       {{longNamed, longText, longText + u}}},
      {"emptied", withString(unnamed, {}), {{unnamed, a + i, empty}}},
      {"longer than a name's 31 bytes, listed whole",
       withString(unnamed, longCodes),
       {{unnamed, a + i, longText}}},
      {"a string made longer: those after it move, unchanged",
       withString(unnamed, {0x0C, 0x0D, 0x0E}),
       {{unnamed, a + i, a + i + u}}},
      {"a second string: both, in number order",
       [&](Bytes& rom) {
         withString(unnamed, {0x0E})(rom);
         withString(second, {0x0E})(rom);
       },
       {{unnamed, a + i, u}, {second, a + i, u}}},
      {"named by the new image only: its record shows it",
       [&](Bytes& rom) {
         withString(unnamed, {0x0E})(rom);
         rom[MonsterTableOffset] = static_cast<std::uint8_t>(unnamed);
         rom[MonsterTableOffset + 1] = static_cast<std::uint8_t>(unnamed >> 8);
       },
       {},
       true},
      {"the checksum bytes only",
       [](Bytes& rom) { Flip(rom, sample::SampleHiRomHeader + 0x1C, 4); },
       {},
       false,
       true},
      {"a bit no field reads (monster 0, byte 23)",
       [](Bytes& rom) { rom[MonsterTableOffset + 23] ^= 1; },
       {},
       false,
       true},
      {"nothing", [](Bytes&) {}, {}},
  };
  // The old image: the strings chosen above hold あい.
  Bytes before = sample;
  withString(unnamed, ai)(before);
  withString(second, ai)(before);
  withString(isNamed, ai)(before);
  withString(longNamed, longCodes)(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes after = before;
    c.edit(after);
    RomDiff diff;
    ASSERT_EQ(CompareImages(before, after, diff), RomError::None);
    ASSERT_EQ(diff.strings.size(), c.strings.size());
    for (std::size_t n = 0; n < c.strings.size(); ++n) {
      EXPECT_EQ(diff.strings[n].number, c.strings[n].number);
      EXPECT_EQ(diff.strings[n].oldText, c.strings[n].oldText);
      EXPECT_EQ(diff.strings[n].newText, c.strings[n].newText);
    }
    EXPECT_EQ(!diff.monsters.empty() || !diff.items.empty(), c.recordsChanged);
    EXPECT_EQ(diff.otherBytes.ranges, 0u);
    EXPECT_EQ(diff.Empty(), c.strings.empty() && !c.recordsChanged);
    EXPECT_EQ(diff.OnlyUnlistedDiffer(), c.onlyUnlisted);
  }
}

// The regions the byte comparison leaves out, by their definition: the
// record tables, the string table to its end in either image, and each
// image's checksum bytes, at `checksums`.
std::vector<ByteRange> KnownRegions(const Bytes& a, const Bytes& b,
                                    std::array<std::uint32_t, 2> checksums) {
  const std::uint32_t stringsEnd =
      std::max(StringTableEnd(a), StringTableEnd(b));
  return {
      {MonsterTableOffset, MonsterCount * MonsterRecordSize},
      {ItemTableOffset, ItemCount * ItemRecordSize},
      {FixedStringTableOffset, stringsEnd - FixedStringTableOffset},
      {checksums[0], 4},
      {checksums[1], 4},
  };
}

// The image with no monster dropping item `item` (those that did drop item
// 0 instead): the bytes of that item's slot are then read by no record, and
// an edit of them is one of other bytes whatever it makes of them.
Bytes NoMonsterDrops(Bytes rom, unsigned item) {
  for (unsigned i = 0; i < MonsterCount; ++i) {
    const std::size_t at = MonsterTableOffset + i * MonsterRecordSize;
    std::array<std::uint8_t, MonsterRecordSize> bytes;
    std::copy_n(rom.begin() + static_cast<std::ptrdiff_t>(at), bytes.size(),
                bytes.begin());
    MonsterRecord record{};
    UnpackMonsterRecord(bytes, record);
    if (record.dropItemId != item) continue;
    record.dropItemId = 0;
    bytes = sample::PackMonsterRecord(record);
    std::copy(bytes.begin(), bytes.end(),
              rom.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return rom;
}

// Read side by side in small pieces, the images compare by the definition:
// the records, the sizes, and the runs of other bytes of the byte-by-byte
// definition. Edits at the pieces' edges, runs through the checksum bytes
// of a header that is taken and of one that is not, more runs than are
// listed, and a size change.
TEST(ImagePairTest, ReadInPiecesTheImagesCompareByTheDefinition) {
  // The first slot past the item table is edited below: no monster drops
  // that item.
  const Bytes plain = NoMonsterDrops(sample::BuildSampleRom({}), ItemCount);
  sample::SampleOptions large;
  large.layout = sample::RomLayout::Plain6MiB;
  const Bytes big = sample::BuildSampleRom(large);
  struct Case {
    const char* what;
    std::array<std::uint32_t, 2> checksums;  // where each image's are
    Bytes before, after;
    std::size_t monsters = 0;  // the monsters with a change
  };
  std::vector<Case> cases;
  const auto edited = [&](const char* what, const Bytes& base,
                          std::array<std::uint32_t, 2> checksums,
                          const std::function<void(Bytes&)>& edit,
                          const std::function<void(Bytes&)>& editBefore = {},
                          std::size_t monsters = 0) {
    Case c{what, checksums, base, base, monsters};
    if (editBefore) editBefore(c.before);
    edit(c.after);
    cases.push_back(std::move(c));
  };
  edited(
      "piece edges, table edges and checksum bytes", plain, {0xFFDC, 0xFFDC},
      [](Bytes& b) {
        Flip(b, 0xFFFF, 2);  // across the first pieces' edge
        Flip(b, 0x7FDA, 8);  // through the unused LoROM checksum bytes
        Flip(b, 0xFFDA, 8);  // through the header's, which are left out
        Flip(b, MonsterTableOffset - 2, 2);
        b[MonsterTableOffset + 10] ^= 0xFF;  // monster 0's agility
        Flip(b, ItemTableOffset + ItemCount * ItemRecordSize, 2);
        Flip(b, FixedStringTableOffset - 1, 1);
        Flip(b, PlainRomSize - 1, 1);
      },
      {}, 1);
  edited("two plausible headers, the checksum choosing", plain,
         {0xFFDC, 0x7FDC}, [](Bytes& b) {
           Flip(b, 0x7FDA, 8);  // the new image's checksum bytes are left out,
           Flip(b, 0xFFDA, 8);  // and so are the old image's
           AddMatchingLoRomHeader(b);
         });
  edited(
      "both with two plausible headers", plain, {0x7FDC, 0x7FDC},
      [](Bytes& b) {
        Flip(b, 0xFFDA, 8);  // neither takes the HiROM header
        AddMatchingLoRomHeader(b);
      },
      AddMatchingLoRomHeader);
  edited("more runs than are listed, then runs through checksum bytes", plain,
         {0xFFDC, 0xFFDC}, [](Bytes& b) {
           for (std::size_t at = 0x100; at < 0x500; at += 2) Flip(b, at, 1);
           Flip(b, 0x7FD0, 0x20);
           Flip(b, 0xFFD0, 0x20);
           Flip(b, 0x30000, 1);
         });
  edited("a 6 MiB image against itself cut to 4 MiB", big, {0x40FFDC, 0xFFDC},
         [&](Bytes& b) {
           b.resize(PlainRomSize);
           Flip(b, 0x123456, 5);
           Flip(b, 0x3FFFFF, 1);
         });
  edited("6 MiB images, the ExHiROM place's bytes", big, {0x40FFDC, 0x40FFDC},
         [](Bytes& b) {
           Flip(b, 0x40FFD8, 16);
           Flip(b, 0x5FFFFF, 1);
         });

  for (const unsigned digests :
       {unsigned{hash::Sha1Digest}, unsigned{hash::AllDigests}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const OtherBytes oneByOne = RunsOneByOne(
          c.before, c.after, KnownRegions(c.before, c.after, c.checksums));

      ImagePair pair(digests);
      BytesFile oldFile(c.before), newFile(c.after);
      RomError error = RomError::PositioningFailed;
      ASSERT_TRUE(pair.Attach(0, oldFile, c.before.size(), error));
      ASSERT_TRUE(pair.Attach(1, newFile, c.after.size(), error));
      pair.Read();
      ASSERT_TRUE(pair.Outcome(0, error) && pair.Outcome(1, error));
      const RomDiff read = pair.Compare();
      EXPECT_EQ(read.otherBytes.ranges, oneByOne.ranges);
      EXPECT_EQ(read.otherBytes.bytes, oneByOne.bytes);
      EXPECT_EQ(read.otherBytes.first, oneByOne.first);
      EXPECT_EQ(read.monsters.size(), c.monsters);
      EXPECT_EQ(read.newMonsters.size(), MonsterCount);
      EXPECT_TRUE(read.items.empty());
      EXPECT_TRUE(read.strings.empty());
      EXPECT_EQ(read.oldSize, c.before.size());
      EXPECT_EQ(read.newSize, c.after.size());
      hash::DigestSet set;
      set.sha1.Update(c.after);
      set.sha256.Update(c.after);
      const Digests expected =
          set.Final(digests & (hash::Sha1Digest | hash::Sha256Digest));
      const Digests got = pair.RomDigests(1);
      EXPECT_EQ(got.sha1, expected.sha1);
      if (digests == hash::AllDigests) {
        EXPECT_EQ(got.sha256, expected.sha256);
      }
    }
  }
}

TEST(ImagePairTest, TheCopierHeaderIsLeftOutAndTheSameFileReadOnce) {
  const Bytes plain = sample::BuildSampleRom({});
  Bytes headered(CopierHeaderSize + plain.size(), 0x55);
  std::copy(plain.begin(), plain.end(), headered.begin() + CopierHeaderSize);
  hash::DigestSet set;
  set.sha1.Update(plain);
  const Digests sha1Only = set.Final(hash::Sha1Digest);
  {
    ImagePair pair(hash::Sha1Digest);
    BytesFile old(plain), changed(headered);
    RomError error = RomError::PositioningFailed;
    ASSERT_TRUE(pair.Attach(0, old, plain.size(), error));
    ASSERT_TRUE(pair.Attach(1, changed, headered.size(), error));
    pair.Read();
    ASSERT_TRUE(pair.Outcome(0, error) && pair.Outcome(1, error));
    EXPECT_EQ(error, RomError::None);
    EXPECT_EQ(pair.RomDigests(0), sha1Only);  // the others left zero
    EXPECT_EQ(pair.RomDigests(1), sha1Only);  // without the copier header
    const RomDiff diff = pair.Compare();
    EXPECT_TRUE(diff.Empty());
    EXPECT_EQ(diff.newMonsters.size(), MonsterCount);
  }
  ImagePair pair(hash::Sha1Digest);
  BytesFile once(headered);
  RomError error = RomError::PositioningFailed;
  ASSERT_TRUE(pair.Attach(0, once, headered.size(), error));
  pair.AttachSame();
  pair.Read();
  ASSERT_TRUE(pair.Outcome(1, error));
  EXPECT_EQ(pair.RomDigests(1), sha1Only);
  EXPECT_TRUE(pair.Compare().Empty());
}

// A file that turns out shorter than its size fails to read, with no
// decoding error, whichever side it is; the old one's failure stops the
// reading of the new one. A size the dump refuses is refused at once.
TEST(ImagePairTest, AShortFileIsAReadFailure) {
  const Bytes plain = sample::BuildSampleRom({});
  for (const std::size_t cutSide : {0, 1}) {
    SCOPED_TRACE(cutSide);
    ImagePair pair(hash::AllDigests);
    BytesFile whole(plain), cut(plain, 1);
    RomError error = RomError::PositioningFailed;
    ASSERT_TRUE(pair.Attach(cutSide, cut, plain.size(), error));
    ASSERT_TRUE(pair.Attach(1 - cutSide, whole, plain.size(), error));
    pair.Read();
    EXPECT_FALSE(pair.Outcome(cutSide, error));
    EXPECT_EQ(error, RomError::None);
    EXPECT_EQ(pair.Outcome(1 - cutSide, error), cutSide == 1);
  }
  ImagePair pair(hash::AllDigests);
  BytesFile file(plain);
  RomError error = RomError::None;
  EXPECT_FALSE(pair.Attach(1, file, plain.size() - 1, error));
  EXPECT_EQ(error, RomError::WrongSize);
}

}  // namespace
}  // namespace zt8
