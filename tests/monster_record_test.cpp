// Unpacking monster records from their bytes, and reading them from a ROM.
#include "rom/monster_record.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using Bytes = std::array<std::uint8_t, MonsterRecordSize>;
using sample::RomBuilder;
using sample::RomLayout;

// The fields that are not zero, in the record's order ("level=63 ...").
std::string Describe(const MonsterRecord& r) {
  // Expected strings in the tests depend on this order: bytes that fill both focusAttack and a
  // resistance describe as "focusAttack=1 resistances[0]=2", not the other way round. index, name
  // and dropItemName are left out, so tests that care about them check them separately.
  std::vector<std::pair<std::string, unsigned>> fields = {
      {"nameId", r.nameId},         {"level", r.level},
      {"experience", r.experience}, {"gold", r.gold},
      {"attack", r.attack},         {"defense", r.defense},
      {"agility", r.agility},       {"maxHp", r.maxHp},
      {"maxMp", r.maxMp},
  };
  for (std::size_t k = 0; k < ActionCount; ++k) {
    fields.emplace_back("actions[" + std::to_string(k) + "]", r.actions[k]);
  }
  for (std::size_t k = 0; k < ActionCount; ++k) {
    fields.emplace_back("actionAnims[" + std::to_string(k) + "]",
                        r.actionAnims[k]);
  }
  fields.insert(fields.end(), {{"intelligence", r.intelligence},
                               {"pattern", r.pattern},
                               {"evasion", r.evasion},
                               {"dropRate", r.dropRate},
                               {"actionCount", r.actionCount},
                               {"naturalRecovery", r.naturalRecovery},
                               {"focusAttack", r.focusAttack},
                               {"dropItemId", r.dropItemId}});
  for (std::size_t k = 0; k < ResistanceCount; ++k) {
    fields.emplace_back("resistances[" + std::to_string(k) + "]",
                        r.resistances[k]);
  }
  fields.insert(fields.end(), {{"paletteNumber", r.paletteNumber},
                               {"graphicNumber", r.graphicNumber},
                               {"maxAppearance", r.maxAppearance}});
  std::string text;
  for (const auto& [name, value] : fields) {
    // Skipping zeros makes each expected string a claim about all the listed fields: a bit that
    // strays into another one adds a word and fails the comparison. An all-zero record gives an
    // empty string.
    if (value == 0) continue;
    if (!text.empty()) text += ' ';
    text.append(name).append("=").append(std::to_string(value));
  }
  return text;
}

// The record starts zeroed, so a field the unpacking does not write reads as zero and drops out of
// the text instead of showing leftover memory.
std::string Unpacked(const Bytes& bytes) {
  MonsterRecord record{};
  UnpackMonsterRecord(bytes, record);
  return Describe(record);
}

TEST(UnpackMonsterRecordTest, EachByteAndBitLandsInItsField) {
  // Each case sets a few bytes of an otherwise zero record. Fields can cross bytes, low bits
  // first: attack takes bits 2-7 of byte 6 and bits 0-3 of byte 7, so 0x08 in byte 7 is its bit 6
  // + 3 = 9, worth 512. Action k starts 9 * k bits into byte 14: action 6 starts at bit 54, which
  // is bit 6 of byte 20, so 0xC0 there gives 3 and 0x7F in byte 21 gives 127 * 4 = 508. Cases that
  // set bytes yet expect an empty string mark bits that no listed field takes.
  const struct {
    std::vector<std::pair<std::size_t, std::uint8_t>> set;  // byte, value
    std::string expected;
  } cases[] = {
      {{}, ""},
      {{{0, 0x34}, {1, 0x12}}, "nameId=4660"},
      {{{2, 0xFF}}, "level=63"},
      {{{2, 0xC0}}, ""},
      {{{3, 0x34}, {4, 0x12}}, "experience=4660"},
      // Bytes 5-9: gold, attack, defense, palette number, ten bits each.
      {{{5, 0xFF}, {6, 0x03}, {7, 0x00}}, "gold=1023"},
      {{{6, 0xFC}, {7, 0x0F}}, "attack=1023"},
      {{{7, 0xF0}, {8, 0x3F}}, "defense=1023"},
      {{{8, 0xC0}, {9, 0xFF}}, "paletteNumber=1023"},
      {{{5, 0x01}}, "gold=1"},
      {{{6, 0x02}}, "gold=512"},
      {{{6, 0x04}}, "attack=1"},
      {{{7, 0x08}}, "attack=512"},
      {{{7, 0x10}}, "defense=1"},
      {{{8, 0x20}}, "defense=512"},
      {{{8, 0x40}}, "paletteNumber=1"},
      {{{8, 0x80}}, "paletteNumber=2"},
      {{{9, 0x01}}, "paletteNumber=4"},
      {{{9, 0x80}}, "paletteNumber=512"},
      {{{10, 0xFF}}, "agility=255"},
      {{{11, 0xFF}}, "maxMp=255"},
      {{{12, 0xFF}}, "dropItemId=255"},
      {{{13, 0xFF}}, "graphicNumber=255"},
      // Bytes 14-22: nine bits per action.
      {{{14, 0x00}, {15, 0x01}}, "actions[0]=256"},
      {{{14, 0x07}}, "actions[0]=7"},
      {{{15, 0x02}}, "actions[1]=1"},
      {{{20, 0xC0}}, "actions[6]=3"},
      {{{21, 0x7F}}, "actions[6]=508"},
      {{{21, 0x80}}, "actions[7]=1"},
      {{{22, 0xFF}}, "actions[7]=510"},
      {{{21, 0x80}, {22, 0xFF}}, "actions[7]=511"},
      {{{23, 0xFF}}, ""},
      // Bytes 24-27: one nibble per animation, low nibble first.
      {{{24, 0x21}, {25, 0x43}, {26, 0x65}, {27, 0x87}},
       "actionAnims[0]=1 actionAnims[1]=2 actionAnims[2]=3 actionAnims[3]=4 "
       "actionAnims[4]=5 actionAnims[5]=6 actionAnims[6]=7 actionAnims[7]=8"},
      {{{24, 0x0F}}, "actionAnims[0]=15"},
      {{{27, 0xF0}}, "actionAnims[7]=15"},
      // Bytes 28-30: the small fields.
      {{{28, 0x0F}}, ""},
      {{{28, 0x10}}, "intelligence=1"},
      {{{28, 0x30}}, "intelligence=3"},
      {{{28, 0x40}}, "pattern=1"},
      {{{28, 0xC0}}, "pattern=3"},
      {{{29, 0x01}}, "evasion=1"},
      {{{29, 0x07}}, "evasion=7"},
      {{{29, 0x08}}, "dropRate=1"},
      {{{29, 0x38}}, "dropRate=7"},
      {{{29, 0x40}}, "actionCount=1"},
      {{{29, 0xC0}}, "actionCount=3"},
      {{{30, 0x01}}, "naturalRecovery=1"},
      {{{30, 0x03}}, "naturalRecovery=3"},
      {{{30, 0x04}}, "focusAttack=1"},
      {{{30, 0x0C}}, "focusAttack=3"},
      // Bytes 30-33: fourteen two-bit resistance grades from bit 4 of byte 30.
      {{{30, 0xE4}}, "focusAttack=1 resistances[0]=2 resistances[1]=3"},
      {{{31, 0xE4}}, "resistances[3]=1 resistances[4]=2 resistances[5]=3"},
      {{{32, 0xE4}}, "resistances[7]=1 resistances[8]=2 resistances[9]=3"},
      {{{33, 0xE4}}, "resistances[11]=1 resistances[12]=2 resistances[13]=3"},
      {{{30, 0x10}}, "resistances[0]=1"},
      {{{31, 0x01}}, "resistances[2]=1"},
      {{{31, 0x02}}, "resistances[2]=2"},
      {{{32, 0x03}}, "resistances[6]=3"},
      {{{33, 0x03}}, "resistances[10]=3"},
      {{{34, 0x34}, {35, 0x12}}, "maxHp=4660"},
      // Byte 36: bits 1-4 only.
      {{{36, 0x1E}}, "maxAppearance=15"},
      {{{36, 0x01}}, ""},
      {{{36, 0xE1}}, ""},
      {{{36, 0x02}}, "maxAppearance=1"},
      {{{36, 0x10}}, "maxAppearance=8"},
  };
  for (const auto& c : cases) {
    Bytes bytes{};
    // Names the bytes set, as decimal numbers, because the expected text alone does not tell which
    // of the cases failed.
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

// Bit p of the 72 bits in bytes 14-22 is bit p % 9 of action p / 9.
TEST(UnpackMonsterRecordTest, EachActionBitOnItsOwn) {
  // Walking one bit through all 72 catches a wrong shift or mask that the chosen values above
  // could miss. For p = 13 the byte is 14 + 1 = 15 and the bit 5, and the text expected is
  // "actions[1]=16", since 13 % 9 = 4.
  for (unsigned p = 0; p < 72; ++p) {
    Bytes bytes{};
    bytes[14 + p / 8] = static_cast<std::uint8_t>(1u << p % 8);
    std::string expected = "actions[";
    expected.append(std::to_string(p / 9))
        .append("]=")
        .append(std::to_string(1u << p % 9));
    EXPECT_EQ(Unpacked(bytes), expected) << "bit " << p;
  }
}

// With every bit set, a field that takes in a neighbour's bit exceeds the limit of its width: 63
// for the six bits of level, 1023 for ten bits, 511 for nine. A bit that is missed shows as a
// smaller value.
TEST(UnpackMonsterRecordTest, AllBitsSetGiveEveryFieldItsLargestValue) {
  Bytes bytes;
  bytes.fill(0xFF);
  MonsterRecord r{};
  UnpackMonsterRecord(bytes, r);
  EXPECT_EQ(r.nameId, 65535);
  EXPECT_EQ(r.level, 63);
  EXPECT_EQ(r.experience, 65535);
  EXPECT_EQ(r.gold, 1023);
  EXPECT_EQ(r.attack, 1023);
  EXPECT_EQ(r.defense, 1023);
  EXPECT_EQ(r.paletteNumber, 1023);
  EXPECT_EQ(r.agility, 255);
  EXPECT_EQ(r.maxMp, 255);
  EXPECT_EQ(r.dropItemId, 255);
  EXPECT_EQ(r.graphicNumber, 255);
  for (std::size_t k = 0; k < ActionCount; ++k) {
    EXPECT_EQ(r.actions[k], 511) << k;
    EXPECT_EQ(r.actionAnims[k], 15) << k;
  }
  EXPECT_EQ(r.intelligence, 3);
  EXPECT_EQ(r.pattern, 3);
  EXPECT_EQ(r.evasion, 7);
  EXPECT_EQ(r.dropRate, 7);
  EXPECT_EQ(r.actionCount, 3);
  EXPECT_EQ(r.naturalRecovery, 3);
  EXPECT_EQ(r.focusAttack, 3);
  for (std::size_t k = 0; k < ResistanceCount; ++k) {
    EXPECT_EQ(r.resistances[k], 3) << k;
  }
  EXPECT_EQ(r.maxHp, 65535);
  EXPECT_EQ(r.maxAppearance, 15);
}

// The sample ROM's packing is the inverse of the unpacking.
TEST(UnpackMonsterRecordTest, PackedRandomRecordsUnpackToThemselves) {
  // A fixed seed repeats the same 500 records on each run, so a failure can be reproduced.
  std::mt19937 random(5);
  // Gives 0 to n - 1. The bounds used here are powers of two, so the remainder does not favour any
  // value.
  auto below = [&](unsigned n) { return random() % n; };
  for (int round = 0; round < 500; ++round) {
    MonsterRecord m{};
    // Each bound is two to the power of the field's width in the packed record, such as 64 for the
    // six bits of level. A larger value could not come back from the packed bytes, and the
    // comparison would fail with nothing wrong in the unpacking.
    m.nameId = static_cast<std::uint16_t>(below(65536));
    m.level = static_cast<std::uint8_t>(below(64));
    m.experience = static_cast<std::uint16_t>(below(65536));
    m.gold = static_cast<std::uint16_t>(below(1024));
    m.attack = static_cast<std::uint16_t>(below(1024));
    m.defense = static_cast<std::uint16_t>(below(1024));
    m.paletteNumber = static_cast<std::uint16_t>(below(1024));
    m.agility = static_cast<std::uint8_t>(below(256));
    m.maxMp = static_cast<std::uint8_t>(below(256));
    m.dropItemId = static_cast<std::uint8_t>(below(256));
    m.graphicNumber = static_cast<std::uint8_t>(below(256));
    for (std::size_t k = 0; k < ActionCount; ++k) {
      m.actions[k] = static_cast<std::uint16_t>(below(512));
      m.actionAnims[k] = static_cast<std::uint8_t>(below(16));
    }
    m.intelligence = static_cast<std::uint8_t>(below(4));
    m.pattern = static_cast<std::uint8_t>(below(4));
    m.evasion = static_cast<std::uint8_t>(below(8));
    m.dropRate = static_cast<std::uint8_t>(below(8));
    m.actionCount = static_cast<std::uint8_t>(below(4));
    m.naturalRecovery = static_cast<std::uint8_t>(below(4));
    m.focusAttack = static_cast<std::uint8_t>(below(4));
    for (auto& grade : m.resistances) {
      grade = static_cast<std::uint8_t>(below(4));
    }
    m.maxHp = static_cast<std::uint16_t>(below(65536));
    m.maxAppearance = static_cast<std::uint8_t>(below(16));
    // Compared as text, so a mismatch prints the fields of both records by name. index and the two
    // names stay unset in m and take no part.
    EXPECT_EQ(Unpacked(sample::PackMonsterRecord(m)), Describe(m));
  }
}

// Monster records read through a headered ROM image in memory whose string
// table holds "サンプル", an empty string and "ア".
class ReadMonsterRecordTest : public ::testing::Test {
 protected:
  ReadMonsterRecordTest() {
    // A string's place in this list is its number: nameId 0 is "サンプル", 1 the empty string and 2
    // "ア". The tests below rely on that order.
    builder.PutStrings({{0x4D, 0x70, 0xF9, 0x6B}, {}, {0x43}});
  }
  // Places record bytes at a file position (not a ROM offset).
  void PutAtFilePosition(std::size_t position, const Bytes& bytes) {
    // The whole array is copied. A short initializer list leaves the rest of the array zero, so
    // writing a record also clears the bytes after those listed.
    std::copy(bytes.begin(), bytes.end(), builder.bytes().begin() + position);
  }
  // Attaches the image with the faults given for this opening. Bytes placed by a test are followed
  // by an Open before the record is read, and a test may open again to swap the faults.
  void Open(FileFaults faults = {}) {
    test::AttachImage(rom, files, builder.bytes(), builder.headerOffset(),
                      faults);
  }
  bool Read(std::uint8_t i) {
    // Cleared first, so what an earlier read left cannot pass for the result of this one.
    record = MonsterRecord{};
    error = ReadMonsterRecord(rom, record, i);
    return error == RomError::None;
  }

  RomBuilder builder{RomLayout::Headered4MiB};
  MemoryFileSystem files;  // before `rom`, whose file is one of them
  RomImage rom;
  RomError error = RomError::None;
  MonsterRecord record{};
};

TEST_F(ReadMonsterRecordTest,
       HeaderedImageReadsFirstAndLastRecordPastTheHeader) {
  // Monster 0 is "ア" at level 1, monster 159 "サンプル" at level 59 who
  // drops item 200.
  PutAtFilePosition(512 + 0x20000, {0x02, 0, 1});
  // The record starts at ROM offset 131072 + 5883 = 136955, and the 512 bytes of the copier header
  // move it to 137467 in the file. A read that did not skip the header would find other bytes.
  PutAtFilePosition(512 + 0x20000 + 37 * 159,
                    {0, 0, 59, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200});
  Open();
  ASSERT_TRUE(Read(0));
  EXPECT_EQ(record.index, 0);
  EXPECT_EQ(Describe(record), "nameId=2 level=1");
  EXPECT_EQ(std::string(record.name.data()), test::Cp932("ア"));

  ASSERT_TRUE(Read(159));
  EXPECT_EQ(record.index, 159);
  EXPECT_EQ(Describe(record), "level=59 dropItemId=200");
  EXPECT_EQ(std::string(record.name.data()), test::Cp932("サンプル"));
  // The drop item's name is the monster report's to fill.
  EXPECT_EQ(record.dropItemName[0], '\0');
}

TEST_F(ReadMonsterRecordTest, EmptyNameIsStoredAsThreeDashes) {
  PutAtFilePosition(512 + 0x20000 + 37 * 40, {0x01});
  Open();
  ASSERT_TRUE(Read(40));
  EXPECT_EQ(std::string(record.name.data()), test::Cp932("－－－"));
}

TEST_F(ReadMonsterRecordTest, FailuresAreToldApart) {
  Open({.failRead = 0});
  EXPECT_FALSE(Read(3));
  EXPECT_EQ(error, RomError::MonsterReadFailed);

  Open({.failSeek = 0});
  EXPECT_FALSE(Read(3));
  EXPECT_EQ(error, RomError::PositioningFailed);

  // A name that does not exist: the lookup's failure.
  PutAtFilePosition(512 + 0x20000 + 37 * 9, {0xBF, 0x03});  // string 959
  // Opening with no faults drops the failing seek set above, so the record itself is read and only
  // its name fails: 0x03BF is 959.
  Open();
  EXPECT_FALSE(Read(9));
  EXPECT_EQ(error, RomError::NoSuchFixedString);
}

}  // namespace
}  // namespace zt8
