// ShiftJisToUtf8 against the system's own code page 932 decoder, on every
// character the character table has and on whole report entries.
#include "report/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "report/item_report.h"
#include "report/monster_report.h"
#include "report/utf8_decode.h"
#include "rom/char_table.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

std::string HexOf(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    hex += "0123456789ABCDEF"[static_cast<unsigned char>(c) >> 4];
    hex += "0123456789ABCDEF"[static_cast<unsigned char>(c) & 15];
    hex += ' ';
  }
  return hex;
}

Name NameOf(std::string_view sjis) {
  Name name{};
  sjis.copy(name.data(), name.size() - 1);
  return name;
}

// The decoder takes exactly what the system's decoder takes: every one- and
// two-byte sequence, and the three- and four-byte sequences around every
// lead byte's limits (overlong forms, surrogates, past U+10FFFF, cut short).
TEST(DecodeUtf8Test, TakesWhatTheSystemDecoderTakes) {
  std::vector<std::string> cases;
  for (unsigned a = 0; a < 256; ++a) {
    cases.push_back(std::string(1, static_cast<char>(a)));
    for (unsigned b = 0; b < 256; ++b) {
      cases.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
  }
  for (unsigned a = 0xE0; a <= 0xF7; ++a) {
    for (unsigned b = 0x7F; b <= 0xC0; ++b) {
      for (const unsigned c : {0x41u, 0x80u, 0xBFu}) {
        const std::string three{static_cast<char>(a), static_cast<char>(b),
                                static_cast<char>(c)};
        cases.push_back(three);
        cases.push_back(three + '\x80');
      }
    }
  }
  for (const std::string& bytes : cases) {
    EXPECT_EQ(IsUtf8(bytes), test::SystemTakesAsUtf8(bytes)) << HexOf(bytes);
  }
}

TEST(DecodeUtf8Test, CodePointsAndWhereTheyEnd) {
  const struct {
    std::string_view bytes;
    char32_t codePoint;
    std::size_t length;  // 0: refused
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE3\x81\x82", U'\u3042', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"\xC0\xAF", 0, 0},
      {"\xED\xA0\x80", 0, 0},
      {"\xE3\x81", 0, 0},
  };
  for (const auto& c : cases) {
    std::size_t at = 0;
    char32_t codePoint = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, at, codePoint), c.length != 0)
        << HexOf(c.bytes);
    EXPECT_EQ(at, c.length);
    if (c.length != 0) {
      EXPECT_EQ(codePoint, c.codePoint);
    }
  }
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

// A name in another encoding is made fit for JSON: each ill-formed sequence
// becomes U+FFFD, as Python's decoder (errors="replace") makes it; well-
// formed text stays as it is.
TEST(ValidUtf8Test, BytesOfNoCharacterBecomeReplacementCharacters) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"rom.smc", "rom.smc"},
      {"\u30ED\u30E0\U0001F600", "\u30ED\u30E0\U0001F600"},
      {"\xFF.smc", "\uFFFD.smc"},
      {"\x83\x8D\x83\x80.smc", "\uFFFD\uFFFD\uFFFD\uFFFD.smc"},  // Shift-JIS
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // an overlong '/'
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"a\xE3\x83", "a\uFFFD"},                          // cut short at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidUtf8(c.in), c.out) << c.out;
  }
}

}  // namespace
}  // namespace zt8
