// ShiftJisToUtf8 against the system's own code page 932 decoder, on every
// character the character table has and on whole report entries.
#include "report/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "report/item_report.h"
#include "report/monster_report.h"
#include "rom/char_table.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

Name NameOf(std::string_view sjis) {
  Name name{};
  sjis.copy(name.data(), name.size() - 1);
  return name;
}

TEST(ShiftJisToUtf8Test, EveryCharacterTableEntryAsTheSystemDecodesIt) {
  for (unsigned code = 0; code < CharTable.size(); ++code) {
    const std::string_view text = DecodeChar(static_cast<std::uint8_t>(code));
    EXPECT_EQ(ShiftJisToUtf8(text), test::Utf8FromCp932(text))
        << "code " << code;
  }
}

// Entries that between them hold every text piece of both reports: every
// category label, ability, tag, class initial, resistance grade and label.
TEST(ShiftJisToUtf8Test, ReportEntriesAsTheSystemDecodesThem) {
  std::string all;
  for (unsigned variant = 0; variant < 8; ++variant) {
    ItemRecord item{};
    item.index = static_cast<std::uint8_t>(variant);
    item.name = NameOf("\x83\x54\x83\x93\x83\x76\x83\x8B");  // サンプル
    item.category = static_cast<std::uint8_t>(variant % 6);
    item.statType = static_cast<std::uint8_t>(variant);
    item.statValue = 65535;
    item.equipMask = variant % 2 == 0 ? 0x1FF : 0x0AA;
    item.useMask = variant % 2 == 0 ? 0x155 : 0;
    item.genderLimit = static_cast<std::uint8_t>(variant % 4);
    item.reusable = item.sellable = item.sortable = variant % 2;
    item.valuable = item.cursed = item.eventItem = 1 - variant % 2;
    item.price = 0xFFFFFF;
    std::string entry;
    WriteItemEntry(item, entry);
    all += entry;
  }
  for (std::uint8_t grade = 0; grade < 4; ++grade) {
    MonsterRecord monster{};
    monster.name = NameOf("\x81\x7C\x81\x7C\x81\x7C");      // －－－
    monster.dropItemName = NameOf("[7A]\x81\x60\x83\x94");  // [7A]～ヴ
    monster.resistances.fill(grade);
    std::string entry;
    WriteMonsterEntry(monster, entry);
    all += entry;
  }
  EXPECT_EQ(ShiftJisToUtf8(all), test::Utf8FromCp932(all));
}

TEST(ShiftJisToUtf8Test, SingleByteCodesAsTheSystemDecodesThem) {
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
  EXPECT_EQ(ShiftJisToUtf8(ascii),
            test::Utf8FromCp932(ascii));  // 0x5C, 0x7E too
  std::string katakana;
  for (int b = 0xA1; b <= 0xDF; ++b) katakana += static_cast<char>(b);
  EXPECT_EQ(ShiftJisToUtf8(katakana), test::Utf8FromCp932(katakana));
  EXPECT_EQ(ShiftJisToUtf8(""), "");
}

// Bytes the reports never hold: each character that is not known becomes one
// U+FFFD, and the rest of the text is still read from the right byte.
TEST(ShiftJisToUtf8Test, UnknownBytesBecomeReplacementCharacters) {
  const struct {
    std::string_view sjis;
    std::string_view utf8;
  } cases[] = {
      {"\x88\x9F!", "\uFFFD!"},  // 亜, a character outside the table
      {"\x82\x41!", "\uFFFD!"},  // a pair code page 932 leaves unassigned
      {"z\x82", "z\uFFFD"},      // a lead byte at the end
      {"\x82 z", "\uFFFD z"},    // a lead byte before a byte no trail is
      {"\x82\x7F\x82\xA0", "\uFFFD\x7F\u3042"},  // 0x7F is no trail byte
      {"\x80\xA0\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\x88\x9F\xB0", "\uFFFD\uFF70"},  // ｰ after an unknown pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShiftJisToUtf8(c.sjis), c.utf8) << c.utf8;
  }
}

}  // namespace
}  // namespace zt8
