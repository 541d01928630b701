// Writing into an image copy: the string places found in a sample image,
// records written back bit for bit, and a checksum that stays valid after
// edits in every layout. The checksum's oracle is the sample builder's own
// sum (sample::SampleChecksum), not the ROM layer's.
#include "rom/rom_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rom/fixed_strings.h"
#include "rom/item_record.h"
#include "rom/monster_record.h"
#include "rom/rom_image.h"
#include "rom/rom_survey.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using sample::RomLayout;

std::vector<std::uint8_t> Headerless(std::vector<std::uint8_t> file) {
  if (HasCopierHeader(file.size())) {
    file.erase(file.begin(), file.begin() + CopierHeaderSize);
  }
  return file;
}

TEST(RomEdit, StringPlacesAreTheTableAsTheDumpReadsIt) {
  const std::vector<std::uint8_t> image =
      Headerless(sample::BuildSampleRom({}));
  const std::vector<StringPlace> places = FindStringPlaces(image);
  ASSERT_EQ(places.size(), FixedStringCount);
  EXPECT_EQ(places[0].offset, FixedStringTableOffset);
  // The sample leaves every 97th string empty.
  EXPECT_EQ(places[0].length, 0u);
  EXPECT_EQ(places[97].length, 0u);

  MemoryFileSystem files;
  RomImage rom;
  test::AttachImage(rom, files, image, 0);
  for (std::size_t n = 0; n < places.size(); ++n) {
    const StringPlace& place = places[n];
    if (n > 0) {
      EXPECT_EQ(place.offset, places[n - 1].offset + places[n - 1].length + 1);
    }
    ASSERT_LT(place.offset + place.length, image.size());
    EXPECT_EQ(image[place.offset + place.length], StringTerminator);
    const auto* codes = image.data() + place.offset;
    EXPECT_EQ(std::count(codes, codes + place.length, StringTerminator), 0);
    // The same text as the dump's own lookup gives.
    Name fromPlace{};
    DecodeFixedString({codes, place.length}, fromPlace);
    Name looked{};
    ASSERT_EQ(LookupFixedString(rom, looked, static_cast<std::uint16_t>(n)),
              RomError::None);
    EXPECT_EQ(fromPlace, looked) << n;
  }
}

TEST(RomEdit, StringPlacesStopWhereTheImageEnds) {
  std::vector<std::uint8_t> image = Headerless(sample::BuildSampleRom({}));
  EXPECT_TRUE(
      FindStringPlaces(std::span(image).first(FixedStringTableOffset)).empty());
  const std::vector<StringPlace> all = FindStringPlaces(image);
  // Cut just before string 500's terminator: 500 strings remain.
  const std::size_t cut = all[500].offset + all[500].length;
  EXPECT_EQ(FindStringPlaces(std::span(image).first(cut)).size(), 500u);
}

TEST(RomEdit, RecordsAreWrittenBackExactlyAndOutOfRangeChangesNothing) {
  std::vector<std::uint8_t> image = Headerless(sample::BuildSampleRom({}));
  const std::vector<std::uint8_t> base = image;
  const std::size_t monsterAt = MonsterTableOffset + MonsterRecordSize * 7;
  MonsterRecord monster{};
  UnpackMonsterRecord(
      std::span(image).subspan(monsterAt).first<MonsterRecordSize>(), monster);
  monster.index = 7;
  ASSERT_TRUE(WriteMonster(image, monster));
  EXPECT_EQ(image, base);  // its own values give its own bytes

  monster.attack = 1023;
  monster.level = 0;
  ASSERT_TRUE(WriteMonster(image, monster));
  MonsterRecord back{};
  UnpackMonsterRecord(
      std::span(image).subspan(monsterAt).first<MonsterRecordSize>(), back);
  back.index = 7;
  EXPECT_EQ(back.attack, 1023);
  EXPECT_EQ(back.level, 0);
  // Only the record's own bytes differ.
  for (std::size_t i = 0; i < image.size(); ++i) {
    if (i < monsterAt || i >= monsterAt + MonsterRecordSize) {
      ASSERT_EQ(image[i], base[i]) << i;
    }
  }

  const std::vector<std::uint8_t> before = image;
  monster.attack = 1024;
  EXPECT_FALSE(WriteMonster(image, monster));
  ItemRecord item{};
  item.index = 3;
  item.price = 1u << 24;
  EXPECT_FALSE(WriteItem(image, item));
  EXPECT_EQ(image, before);
  // A record past the image's end is refused.
  item.price = 0;
  EXPECT_FALSE(WriteItem(std::span(image).first(ItemTableOffset), item));
}

TEST(RomEdit, AValidChecksumStaysValidAfterEditsInEveryLayout) {
  for (const RomLayout layout :
       {RomLayout::Plain4MiB, RomLayout::Headered4MiB, RomLayout::Plain6MiB}) {
    SCOPED_TRACE(static_cast<int>(layout));
    std::vector<std::uint8_t> image =
        Headerless(sample::BuildSampleRom({.layout = layout}));
    RomInfo info;
    RomError dump = RomError::None;
    SurveyRom(image, info, dump);
    ASSERT_TRUE(info.header && info.header->checksumValid);
    const std::uint32_t headerOffset = info.header->offset;

    // Edits that change the sum, in the monster table and in the part of a
    // 6 MiB image that counts twice.
    MonsterRecord monster{};
    UnpackMonsterRecord(
        std::span(image).subspan(MonsterTableOffset).first<MonsterRecordSize>(),
        monster);
    monster.maxHp = static_cast<std::uint16_t>(monster.maxHp ^ 0x1234);
    ASSERT_TRUE(WriteMonster(image, monster));
    image[image.size() - 1] ^= 0x5A;
    WriteChecksum(image, headerOffset);

    SurveyRom(image, info, dump);
    ASSERT_TRUE(info.header);
    EXPECT_TRUE(info.header->checksumValid);
    EXPECT_EQ(info.header->checksum, sample::SampleChecksum(image, 0));
    EXPECT_EQ(info.header->checksum ^ info.header->complement, 0xFFFF);
  }
}

}  // namespace
}  // namespace zt8
