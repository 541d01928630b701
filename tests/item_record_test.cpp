// Unpacking item records from their bytes, and reading them from a ROM.
#include "rom/item_record.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "platform/native_file_system.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using Bytes = std::array<std::uint8_t, ItemRecordSize>;
using sample::RomBuilder;
using sample::RomLayout;

// The fields that are not zero, in the record's order ("price=100 ...").
std::string Describe(const ItemRecord& r) {
  // The braces widen each field to unsigned, so one-byte fields print as numbers, not characters.
  // The record's index and name are left out; tests that care about them check them separately.
  const std::pair<const char*, unsigned> fields[] = {
      {"nameId", r.nameId},       {"category", r.category},
      {"statType", r.statType},   {"statValue", r.statValue},
      {"equipMask", r.equipMask}, {"reusable", r.reusable},
      {"sellable", r.sellable},   {"valuable", r.valuable},
      {"cursed", r.cursed},       {"genderLimit", r.genderLimit},
      {"sortable", r.sortable},   {"eventItem", r.eventItem},
      {"price", r.price},         {"useMask", r.useMask},
  };
  std::string text;
  for (const auto& [name, value] : fields) {
    // Skipping zeros makes an expected text strict: a bit that leaks into a neighbouring field
    // adds an unexpected "name=value" and the comparison fails. A record of zeros gives an empty
    // text.
    if (value == 0) continue;
    if (!text.empty()) text += ' ';
    text.append(name).append("=").append(std::to_string(value));
  }
  return text;
}

std::string Unpacked(const Bytes& bytes) {
  // Starts from zeros, so the text shows just what the unpacking put there.
  ItemRecord record{};
  UnpackItemRecord(bytes, record);
  return Describe(record);
}

TEST(UnpackItemRecordTest, EachByteAndBitLandsInItsField) {
  // Bytes not listed stay zero. Multi-byte values are low byte first: bytes 4 and 5 as 0x01, 0x80
  // give 0x8001 = 32769. Byte 7 is shared: bit 0 is the ninth bit of equipMask (256), bits 1 to 4
  // are single flags, bits 5 and 6 form genderLimit (0x60 gives 3) and bit 7 is sortable. Rows
  // expecting "" cover bits that must reach no field: byte 8, the low seven bits of byte 9, and
  // everything after bit 0 of byte 14.
  const struct {
    std::vector<std::pair<std::size_t, std::uint8_t>> set;  // byte, value
    std::string expected;
  } cases[] = {
      {{}, ""},
      {{{0, 0x34}, {1, 0x12}}, "nameId=4660"},
      {{{2, 0xFF}}, "category=255"},
      {{{3, 0x07}}, "statType=7"},
      {{{4, 0x01}, {5, 0x80}}, "statValue=32769"},
      {{{6, 0xFF}}, "equipMask=255"},
      {{{7, 0x01}}, "equipMask=256"},
      {{{7, 0x02}}, "reusable=1"},
      {{{7, 0x04}}, "sellable=1"},
      {{{7, 0x08}}, "valuable=1"},
      {{{7, 0x10}}, "cursed=1"},
      {{{7, 0x20}}, "genderLimit=1"},
      {{{7, 0x40}}, "genderLimit=2"},
      {{{7, 0x60}}, "genderLimit=3"},
      {{{7, 0x80}}, "sortable=1"},
      {{{8, 0xFF}}, ""},
      {{{9, 0x7F}}, ""},
      {{{9, 0x80}}, "eventItem=1"},
      {{{10, 0x64}}, "price=100"},
      {{{11, 0x01}}, "price=256"},
      {{{12, 0x01}}, "price=65536"},
      {{{10, 0xFF}, {11, 0xFF}, {12, 0xFF}}, "price=16777215"},
      {{{13, 0xFF}}, "useMask=255"},
      {{{14, 0x01}}, "useMask=256"},
      {{{14, 0xFE}, {15, 0xFF}, {16, 0xFF}, {17, 0xFF}, {18, 0xFF}}, ""},
  };
  for (const auto& c : cases) {
    Bytes bytes{};
    std::string trace;
    for (const auto& [at, value] : c.set) {
      bytes[at] = value;
      trace.append(std::to_string(at))
          .append("=")
          .append(std::to_string(value))
          .append(" ");
    }
    EXPECT_EQ(Unpacked(bytes), c.expected) << "bytes " << trace;
  }
}

// Complements the one-field cases: with every neighbouring bit set, a mask that is too wide or a
// missing shift shows up. The nine-bit masks must stop at 511 and genderLimit at 3.
TEST(UnpackItemRecordTest, AllBitsSetGiveEveryFieldItsLargestValue) {
  Bytes bytes;
  bytes.fill(0xFF);
  EXPECT_EQ(Unpacked(bytes),
            "nameId=65535 category=255 statType=255 statValue=65535 "
            "equipMask=511 reusable=1 sellable=1 valuable=1 cursed=1 "
            "genderLimit=3 sortable=1 eventItem=1 price=16777215 "
            "useMask=511");
}

// The sample ROM's packing is the inverse of the unpacking.
TEST(UnpackItemRecordTest, PackedRandomRecordsUnpackToThemselves) {
  // A fixed seed makes a failing round repeat exactly.
  std::mt19937 random(3);
  // Each limit passed below is the field's packed width: 512 for nine bits, 4 for two, 1 << 24 for
  // the three-byte price. A larger value could not survive the packing, and the comparison would
  // fail.
  auto below = [&](unsigned n) { return random() % n; };
  for (int round = 0; round < 500; ++round) {
    ItemRecord item{};
    item.nameId = static_cast<std::uint16_t>(below(65536));
    item.category = static_cast<std::uint8_t>(below(256));
    item.statType = static_cast<std::uint8_t>(below(256));
    item.statValue = static_cast<std::uint16_t>(below(65536));
    item.equipMask = static_cast<std::uint16_t>(below(512));
    item.reusable = static_cast<std::uint8_t>(below(2));
    item.sellable = static_cast<std::uint8_t>(below(2));
    item.valuable = static_cast<std::uint8_t>(below(2));
    item.cursed = static_cast<std::uint8_t>(below(2));
    item.genderLimit = static_cast<std::uint8_t>(below(4));
    item.sortable = static_cast<std::uint8_t>(below(2));
    item.eventItem = static_cast<std::uint8_t>(below(2));
    item.price = below(1u << 24);
    item.useMask = static_cast<std::uint16_t>(below(512));
    EXPECT_EQ(Unpacked(sample::PackItemRecord(item)), Describe(item));
  }
}

// Item records read through a ROM image in memory whose string table holds
// "サンプル", an empty string and "ア".
class ReadItemRecordTest : public ::testing::Test {
 protected:
  // Strings are numbered from 0 in this order, so a nameId of 0 is "サンプル", 1 the empty string and
  // 2 "ア". A record whose first two bytes are left zero therefore has the name "サンプル".
  ReadItemRecordTest() {
    builder.PutStrings({{0x4D, 0x70, 0xF9, 0x6B}, {}, {0x43}});
  }
  // Places record bytes at a file position (not a ROM offset).
  void PutAtFilePosition(std::size_t position, const Bytes& bytes) {
    // All 19 bytes are written, so those left out of a short initializer become zeros. The
    // position isn't checked against the image size, and must already include the 512-byte header.
    std::copy(bytes.begin(), bytes.end(), builder.bytes().begin() + position);
  }
  void Open(FileFaults faults = {}) {
    test::AttachImage(rom, files, builder.bytes(), builder.headerOffset(),
                      faults);
  }
  bool Read(std::uint8_t i) {
    // Cleared first, so that values from an earlier read can't pass for this one's.
    record = ItemRecord{};
    error = ReadItemRecord(rom, record, i);
    return error == RomError::None;
  }

  RomBuilder builder{RomLayout::Headered4MiB};
  MemoryFileSystem files;  // before `rom`, whose file is one of them
  RomImage rom;
  RomError error = RomError::None;
  ItemRecord record{};
};

TEST_F(ReadItemRecordTest, HeaderedImageReadsFirstAndLastRecordPastTheHeader) {
  // Record 0 names "ア" at price 1, record 228 "サンプル" at price 228.
  PutAtFilePosition(512 + 0x40043, {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  // Records are 19 bytes apart from ROM offset 0x40043: 19 * 228 = 0x10EC, so this one starts at
  // ROM offset 0x4112F, file position 0x4132F.
  PutAtFilePosition(512 + 0x40043 + 19 * 228,
                    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 228});
  Open();
  ASSERT_TRUE(Read(0));
  EXPECT_EQ(record.index, 0);
  EXPECT_EQ(Describe(record), "nameId=2 price=1");
  EXPECT_EQ(std::string(record.name.data()), test::Cp932("ア"));

  ASSERT_TRUE(Read(228));
  EXPECT_EQ(record.index, 228);
  EXPECT_EQ(Describe(record), "price=228");
  EXPECT_EQ(std::string(record.name.data()), test::Cp932("サンプル"));
}

// 255 is the largest number the one-byte parameter can hold; the reader doesn't stop at 228.
TEST_F(ReadItemRecordTest, NumbersPastTheLastItemAreReadLikeAnyOther) {
  PutAtFilePosition(512 + 0x40043 + 19 * 255,
                    {0x02, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0x55, 0, 0});
  Open();
  ASSERT_TRUE(Read(255));
  EXPECT_EQ(record.index, 255);
  EXPECT_EQ(Describe(record), "nameId=2 category=4 price=85");
  EXPECT_EQ(std::string(record.name.data()), test::Cp932("ア"));
}

// The dashes come from reading the record: looking up an empty string directly gives an empty
// text.
TEST_F(ReadItemRecordTest, EmptyNameIsStoredAsThreeDashes) {
  PutAtFilePosition(512 + 0x40043 + 19 * 7, {0x01});
  Open();
  ASSERT_TRUE(Read(7));
  EXPECT_EQ(std::string(record.name.data()), test::Cp932("－－－"));
}

TEST_F(ReadItemRecordTest, FailuresAreToldApart) {
  // The error is the item's own, not the string table's, because the record is read before its
  // name.
  Open({.failRead = 0});
  EXPECT_FALSE(Read(3));
  EXPECT_EQ(error, RomError::ItemReadFailed);

  Open({.failSeek = 0});
  EXPECT_FALSE(Read(3));
  EXPECT_EQ(error, RomError::PositioningFailed);

  // A name that does not exist: the lookup's failure.
  PutAtFilePosition(512 + 0x40043 + 19 * 9, {0xBF, 0x03});  // string 959
  // Opening again without faults lets the record itself be read. Its nameId is 0x03BF = 959, one
  // past the last string, so just the name lookup fails, and its error is passed on unchanged.
  Open();
  EXPECT_FALSE(Read(9));
  EXPECT_EQ(error, RomError::NoSuchFixedString);
}

TEST(ReadItemRecordFileTest, ReadsFromARealFile) {
  test::ScratchDir dir;
  RomBuilder builder(RomLayout::Plain4MiB);
  builder.PutStrings({{0x4D, 0x70, 0xF9, 0x6B}});
  // Byte 7 is 0xC1: bit 0 adds 256 to the 3 in byte 6, giving equipMask 259; bit 6 makes
  // genderLimit 2; bit 7 sets sortable.
  const Bytes bytes = {0, 0, 2, 5, 0x34, 0x12, 0x03, 0xC1, 0, 0x80, 0x10};
  // The plain layout has no header, so the file position equals the ROM offset and no 512 is
  // added.
  std::copy(bytes.begin(), bytes.end(),
            builder.bytes().begin() + 0x40043 + 19 * 100);
  const std::string path = dir / "rom.smc";
  test::WriteBytes(path, builder.bytes());

  NativeFileSystem disk;
  RomImage rom;
  ASSERT_EQ(rom.Open(disk.OpenExclusive(path)), RomError::None);
  ItemRecord record{};
  ASSERT_EQ(ReadItemRecord(rom, record, 100), RomError::None);
  EXPECT_EQ(record.index, 100);
  EXPECT_EQ(Describe(record),
            "category=2 statType=5 statValue=4660 equipMask=259 genderLimit=2 "
            "sortable=1 eventItem=1 price=16");
  EXPECT_EQ(std::string(record.name.data()), test::Cp932("サンプル"));
}

}  // namespace
}  // namespace zt8
