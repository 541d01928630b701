// The monster and item text reports: one entry's text and its pieces for
// each kind, then MonsterData.txt and ItemData.txt as whole runs write them
// (the same tests over both reports, each report's cases in its table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/run_sequence.h"
#include "report/item_report.h"
#include "report/monster_report.h"
#include "report/report_format.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using sample::RomBuilder;
using sample::RomLayout;

// Value-initialising first fills the array with zeros, so the bytes after the copied text stay
// zero. std::copy checks no bounds: the encoded text has to be shorter than the array for a
// closing zero to remain.
Name NameOf(const std::string& sjis) {
  Name name{};
  std::copy(sjis.begin(), sjis.end(), name.begin());
  return name;
}

// The first `count` entries of a report.
std::string FirstEntries(const std::string& report, unsigned count) {
  // Entry 0 opens the report with no blank line before it, so its marker would not be found and
  // the whole report would come back. Zero entries are therefore answered here.
  if (count == 0) return "";
  char marker[16];
  // The marker is the blank line ending entry count - 1 followed by the header of entry `count`,
  // so 5 gives "\n\n(0x005)". Matching the newlines too ties the search to an entry boundary.
  std::snprintf(marker, sizeof marker, "\n\n(0x%03X)", count);
  const std::size_t at = report.find(marker);
  // Adding 2 keeps both newlines, which belong to the entry before the cut. With no entry `count`
  // in the report, the whole report is returned, so a caller that relies on a cut has to check for
  // one.
  return at == std::string::npos ? report : report.substr(0, at + 2);
}

// --- Monster entries

// The sample monster, with made-up values.
MonsterRecord SampleMonster() {
  // Fields not set below stay zero and still print: maxMp shows up as 最大ＭＰ:0 in
  // SampleMonsterEntry.
  MonsterRecord r{};
  r.index = 0;
  r.name = NameOf(test::Cp932("サンプル"));
  r.level = 1;
  r.experience = 1;
  r.gold = 2;
  r.maxAppearance = 5;
  r.attack = 9;
  r.defense = 5;
  r.agility = 3;
  r.maxHp = 8;
  r.evasion = 1;
  r.dropItemName = NameOf(test::Cp932("サンプル"));
  r.dropRate = 7;
  // Only the first four resistances are given. The other ten are zero and print as ×.
  r.resistances = {0, 1, 2, 3};
  r.paletteNumber = 12;
  r.graphicNumber = 3;
  r.actions = {7, 0, 0, 0, 0, 0, 0, 511};
  r.actionAnims = {0, 0, 0, 0, 0, 0, 0, 15};
  return r;
}

// Kept in the source's encoding and converted with test::Cp932 where it is compared, so a
// whole-run test can join it with other entries and convert the result once. An entry is 17 lines,
// counting the blank one that closes it.
const char SampleMonsterEntry[] =
    "(0x000)サンプル\n"
    "Lv:1, 経験値:1, ゴールド:2 最大出現数:5匹\n"
    "攻撃力:9, 守備力:5, すばやさ:3, 最大ＨＰ:8, 最大ＭＰ:0\n"
    "知能:0, パターン:0, 回避率:1, 行動回数:0, 自然回復:0, 集中攻撃:0\n"
    "ドロップアイテム名:サンプル, ドロップ確率:7\n"
    "耐性 炎:× 氷:△ バ:○ デ:◎ 死:× 砕:× \n"
    "     眠:× 封:× 減:× 幻:× 吸:× 乱:× 遅:× 光:× \n"
    "パレットアクセス番号:12, モンスターグラフィック番号:3\n"
    "行動番号１:007 (ani:0)\n"
    "行動番号２:000 (ani:0)\n"
    "行動番号３:000 (ani:0)\n"
    "行動番号４:000 (ani:0)\n"
    "行動番号５:000 (ani:0)\n"
    "行動番号６:000 (ani:0)\n"
    "行動番号７:000 (ani:0)\n"
    "行動番号８:511 (ani:15)\n"
    "\n";

// Starts from an empty string, so the result is exactly what one call writes. The overload for
// ItemRecord further down lets both groups of tests call Entry by record type alone.
std::string Entry(const MonsterRecord& record) {
  std::string entry;
  WriteMonsterEntry(record, entry);
  return entry;
}

TEST(MonsterEntryTest, SampleEntryByteForByte) {
  EXPECT_EQ(Entry(SampleMonster()), test::Cp932(SampleMonsterEntry));
}

// Every number differs from its neighbours, so each shows up in its own
// place; the entry prints whatever the record holds, even beyond what the
// narrow fields of a ROM record can carry.
TEST(MonsterEntryTest, EveryValueInItsPlace) {
  MonsterRecord r{};
  // 159 is 0x9F, which the header pads to three hex digits: (0x09F).
  r.index = 159;
  r.name = NameOf(test::Cp932("ア"));
  r.level = 63;
  r.experience = 65535;
  r.gold = 1023;
  r.maxAppearance = 15;
  r.attack = 1022;
  r.defense = 1021;
  r.agility = 255;
  r.maxHp = 65534;
  r.maxMp = 254;
  r.intelligence = 11;
  r.pattern = 12;
  r.evasion = 13;
  r.actionCount = 14;
  r.naturalRecovery = 15;
  r.focusAttack = 16;
  r.dropItemName = NameOf(test::Cp932("イ"));
  r.dropRate = 17;
  // The grades repeat 0, 1, 2, 3 over the fourteen places, so neighbours differ. The second
  // printed row starts at the seventh value, a 2, hence 眠:○.
  r.resistances = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
  r.paletteNumber = 1020;
  r.graphicNumber = 253;
  // Action numbers are padded to three digits (7 prints as 007, 42 as 042), while the animation
  // numbers in the next line print without padding.
  r.actions = {7, 42, 100, 511, 0, 9, 99, 256};
  r.actionAnims = {15, 1, 2, 3, 4, 5, 6, 0};
  EXPECT_EQ(
      Entry(r),
      test::Cp932("(0x09F)ア\n"
                  "Lv:63, 経験値:65535, ゴールド:1023 最大出現数:15匹\n"
                  "攻撃力:1022, 守備力:1021, すばやさ:255, 最大ＨＰ:65534, "
                  "最大ＭＰ:254\n"
                  "知能:11, パターン:12, 回避率:13, 行動回数:14, 自然回復:15, "
                  "集中攻撃:16\n"
                  "ドロップアイテム名:イ, ドロップ確率:17\n"
                  "耐性 炎:× 氷:△ バ:○ デ:◎ 死:× 砕:△ \n"
                  "     眠:○ 封:◎ 減:× 幻:△ 吸:○ 乱:◎ 遅:× 光:△ \n"
                  "パレットアクセス番号:1020, モンスターグラフィック番号:253\n"
                  "行動番号１:007 (ani:15)\n"
                  "行動番号２:042 (ani:1)\n"
                  "行動番号３:100 (ani:2)\n"
                  "行動番号４:511 (ani:3)\n"
                  "行動番号５:000 (ani:4)\n"
                  "行動番号６:009 (ani:5)\n"
                  "行動番号７:099 (ani:6)\n"
                  "行動番号８:256 (ani:0)\n"
                  "\n"));
}

// Gives one resistance at a time grade 3 and leaves the rest at 0, so a ◎ under the wrong label,
// or a second one, makes the search fail.
TEST(MonsterEntryTest, EachResistanceUnderItsLabel) {
  const char* labels[] = {"炎", "氷", "バ", "デ", "死", "砕", "眠",
                          "封", "減", "幻", "吸", "乱", "遅", "光"};
  for (std::size_t strong = 0; strong < ResistanceCount; ++strong) {
    MonsterRecord r = SampleMonster();
    r.resistances = {};
    r.resistances[strong] = 3;
    // The search text begins with a newline and ends with the start of the palette line, so it has
    // to match both resistance rows in full and leaves no room for an extra label.
    std::string lines = "\n耐性 ";
    for (std::size_t k = 0; k < ResistanceCount; ++k) {
      // Six labels fit on the first row; the seventh, 眠, opens the second row after five spaces of
      // indent.
      if (k == 6) lines.append("\n     ");
      lines.append(labels[k]).append(k == strong ? ":◎ " : ":× ");
    }
    lines.append("\nパレット");
    EXPECT_NE(Entry(r).find(test::Cp932(lines)), std::string::npos)
        << labels[strong];
  }
}

TEST(MonsterEntryTest, ResistanceGrades) {
  // Grades above 3 have no symbol: FormatResistance then adds nothing, not even the space that
  // follows a symbol, and the label stands alone.
  const struct {
    std::uint16_t grade;
    const char* text;
  } cases[] = {{0, "炎:× "}, {1, "炎:△ "}, {2, "炎:○ "},  {3, "炎:◎ "},
               {4, "炎:"},   {255, "炎:"}, {65535, "炎:"}};
  for (const auto& c : cases) {
    std::string text = test::Cp932("炎:");
    FormatResistance(c.grade, text);
    EXPECT_EQ(text, test::Cp932(c.text)) << c.grade;
  }
}

// --- Item entries

// The sample weapon: record 5, with no tags.
ItemRecord SampleItem() {
  ItemRecord r{};
  r.index = 5;
  r.name = NameOf(test::Cp932("サンプル"));
  r.category = 0;
  r.statType = 1;
  r.statValue = 12;
  // Bit 0 is the leftmost class, so these bits print 勇戦, three dots, then 賢商遊盗. useMask is left at
  // zero, which gives the nine dots of the use line.
  r.equipMask = 0x1E3;  // bits 0, 1, 5, 6, 7, 8
  r.reusable = 1;
  r.sellable = 1;
  // 2 is the value that prints no gender tag: 0 and 3 print the men's tag and 1 the women's. The
  // flags set to 1 around it would each print a tag if they were zero.
  r.genderLimit = 2;
  r.sortable = 1;
  r.price = 100;
  return r;
}

// With no tags there is no tag line at all, so the price line follows the use line directly. The
// selling price is 100 * 3 / 4 = 75.
const char SampleItemEntry[] =
    "(0x005)サンプル\n"
    "武器 攻撃力:+12\n"
    "装備可能: 勇戦・・・賢商遊盗\n"
    "使用可能: ・・・・・・・・・\n"
    "買値:100 売値:75\n"
    "\n";

std::string Entry(const ItemRecord& record) {
  std::string entry;
  WriteItemEntry(record, entry);
  return entry;
}

TEST(ItemEntryTest, SampleWeaponEntryByteForByte) {
  EXPECT_EQ(Entry(SampleItem()), test::Cp932(SampleItemEntry));
}

// Categories 0 to 4 are equipment. From 5 on, both the line with label and bonus and the line of
// classes that can equip the item are left out, while the use line and prices remain.
TEST(ItemEntryTest, CategoryLabelsAndItemsThatAreNoEquipment) {
  const struct {
    std::uint8_t category;
    const char* label;  // null: no equipment lines
  } cases[] = {{0, "武器"},   {1, "鎧"},    {2, "盾"},    {3, "兜"},
               {4, "装飾品"}, {5, nullptr}, {6, nullptr}, {255, nullptr}};
  for (const auto& c : cases) {
    ItemRecord record = SampleItem();
    record.category = c.category;
    std::string expected = "(0x005)サンプル\n";
    if (c.label != nullptr) {
      expected.append(c.label).append(
          " 攻撃力:+12\n装備可能: 勇戦・・・賢商遊盗\n");
    }
    expected.append("使用可能: ・・・・・・・・・\n買値:100 売値:75\n\n");
    EXPECT_EQ(Entry(record), test::Cp932(expected))
        << "category " << int{c.category};
  }
}

TEST(ItemEntryTest, StatBonusTexts) {
  // Types 1 to 6 name an ability and print the value after a plus sign, even when it is 0. Type 0
  // and types above 6 print the fixed text and ignore the value 12 given here.
  const struct {
    std::uint8_t statType;
    std::uint16_t statValue;
    const char* text;
  } cases[] = {
      {0, 12, "(上昇能力値なし)"},
      {1, 12, "攻撃力:+12"},
      {2, 0, "すばやさ:+0"},
      {3, 65535, "守備力:+65535"},
      {4, 7, "賢さ:+7"},
      {5, 100, "運:+100"},
      {6, 1, "体力:+1"},
      {7, 12, "(上昇能力値なし)"},
      {255, 12, "(上昇能力値なし)"},
  };
  for (const auto& c : cases) {
    std::string text = "x";  // appended to what is there
    FormatStatBonus(c.statType, c.statValue, text);
    std::string expected = "x";
    expected.append(test::Cp932(c.text));
    EXPECT_EQ(text, expected) << "statType " << int{c.statType};
  }
  // In an entry the text follows the label on the same line.
  ItemRecord helmet = SampleItem();
  helmet.category = 3;
  helmet.statType = 0;
  EXPECT_NE(Entry(helmet).find(test::Cp932("\n兜 (上昇能力値なし)\n")),
            std::string::npos);
}

// A case sets only the fields it is about, and the expected tags stand in a fixed order: gender,
// consumable, not sellable, valuable, cursed, not sorted, event.
TEST(ItemEntryTest, TagsInTheirOrderOnOneLine) {
  // Starts from an item with no tag: usable again, sellable, no gender
  // limit, sorted.
  const struct {
    const char* what;
    void (*change)(ItemRecord&);
    const char* tags;
  } cases[] = {
      {"none", [](ItemRecord&) {}, ""},
      {"gender 0", [](ItemRecord& r) { r.genderLimit = 0; }, "(男性専用)"},
      {"gender 1", [](ItemRecord& r) { r.genderLimit = 1; }, "(女性専用)"},
      {"gender 3", [](ItemRecord& r) { r.genderLimit = 3; }, "(男性専用)"},
      {"consumable", [](ItemRecord& r) { r.reusable = 0; }, "(消耗品)"},
      {"not sellable", [](ItemRecord& r) { r.sellable = 0; }, "(売却不可)"},
      {"valuable", [](ItemRecord& r) { r.valuable = 1; }, "(貴重品)"},
      {"cursed", [](ItemRecord& r) { r.cursed = 1; }, "(呪い)"},
      {"not sorted", [](ItemRecord& r) { r.sortable = 0; }, "(道具整理非対象)"},
      {"event", [](ItemRecord& r) { r.eventItem = 1; }, "(イベントアイテム)"},
      {"men, cursed",
       [](ItemRecord& r) {
         r.genderLimit = 3;
         r.cursed = 1;
       },
       "(男性専用)(呪い)"},
      {"all",
       [](ItemRecord& r) {
         // Flags tag in opposite directions: reusable, sellable and sortable print a tag when 0,
         // but valuable, cursed and eventItem when 1.
         r.genderLimit = 1;
         r.reusable = 0;
         r.sellable = 0;
         r.valuable = 1;
         r.cursed = 1;
         r.sortable = 0;
         r.eventItem = 1;
       },
       "(女性専用)(消耗品)(売却不可)(貴重品)(呪い)(道具整理非対象)"
       "(イベントアイテム)"},
  };
  for (const auto& c : cases) {
    ItemRecord record = SampleItem();
    // Category 7 is no equipment, so the entry has no equipment lines and the tags come right
    // after the use line.
    record.category = 7;
    c.change(record);
    std::string expected = "(0x005)サンプル\n使用可能: ・・・・・・・・・\n";
    // An item without tags gets no line here, not an empty one.
    if (*c.tags != '\0') expected.append(c.tags).append("\n");
    expected.append("買値:100 売値:75\n\n");
    EXPECT_EQ(Entry(record), test::Cp932(expected)) << c.what;
  }
}

// For price 1, three quarters is 0.75 and prints 0; for 3 it is 2.25 and prints 2. The largest
// case, 16777215, gives 12582911.25 and prints 12582911.
TEST(ItemEntryTest, SellingPriceIsThreeQuartersRoundedDown) {
  const struct {
    std::uint32_t price;
    const char* line;
  } cases[] = {
      {0, "買値:0 売値:0\n\n"},
      {1, "買値:1 売値:0\n\n"},
      {2, "買値:2 売値:1\n\n"},
      {3, "買値:3 売値:2\n\n"},
      {4, "買値:4 売値:3\n\n"},
      {65536, "買値:65536 売値:49152\n\n"},
      {0xFFFFFF, "買値:16777215 売値:12582911\n\n"},
  };
  for (const auto& c : cases) {
    ItemRecord record = SampleItem();
    record.price = c.price;
    const std::string entry = Entry(record);
    const std::string line = test::Cp932(c.line);
    // Has to stop the test on failure: the sizes are unsigned, so the subtraction below would wrap
    // round for an entry shorter than the line.
    ASSERT_GE(entry.size(), line.size());
    EXPECT_EQ(entry.substr(entry.size() - line.size()), line) << c.price;
    // find returns the first match, so this also shows that the price line does not occur earlier
    // in the entry.
    EXPECT_EQ(entry.find(line), entry.size() - line.size()) << c.price;
  }
}

// Bit 0 stands for the leftmost class and bit 8 for the rightmost. 0x0AA has bits 1, 3, 5 and 7,
// so the second, fourth, sixth and eighth places show their initial and the others a dot.
TEST(ItemEntryTest, ClassMasks) {
  const struct {
    std::uint16_t mask;
    const char* text;
  } cases[] = {
      {0x000, "・・・・・・・・・"},  {0x1FF, "勇戦魔僧武賢商遊盗"},
      {0x001, "勇・・・・・・・・"},  {0x100, "・・・・・・・・盗"},
      {0x0AA, "・戦・僧・賢・遊・"},  {0x155, "勇・魔・武・商・盗"},
      {0xFE00, "・・・・・・・・・"},  // bits above 8 are not looked at
      {0xFFFF, "勇戦魔僧武賢商遊盗"},
  };
  for (const auto& c : cases) {
    std::string text = "x";
    FormatClassMask(c.mask, text);
    std::string expected = "x";
    expected.append(test::Cp932(c.text));
    EXPECT_EQ(text, expected) << "mask " << c.mask;
    // Nine characters of two bytes each in code page 932, plus the "x" that was already there. The
    // width is the same whatever the mask.
    EXPECT_EQ(text.size(), 1u + 18u);
  }
  // The use line takes the use mask, the equip line the equip mask.
  ItemRecord record = SampleItem();
  // Two different single bits, one at each end of the row, so swapped masks would show.
  record.equipMask = 0x001;
  record.useMask = 0x100;
  const std::string entry = Entry(record);
  EXPECT_NE(entry.find(test::Cp932("装備可能: 勇・・・・・・・・\n使用可能: "
                                   "・・・・・・・・盗\n")),
            std::string::npos);
}

TEST(ItemEntryTest, IndexInThreeUpperCaseHexDigits) {
  for (const auto& [index, prefix] :
       {std::pair<std::uint8_t, const char*>{0, "(0x000)"},
        {10, "(0x00A)"},
        {228, "(0x0E4)"},
        {255, "(0x0FF)"}}) {
    ItemRecord record = SampleItem();
    record.index = index;
    // rfind with start position 0 can only match at the very beginning, which makes this a test
    // that the entry starts with the prefix.
    EXPECT_EQ(Entry(record).rfind(prefix, 0), 0u) << int{index};
  }
}

// --- Whole runs

// A small image for whole runs. Its string table holds "サンプル", an empty
// string, "ア" and "イ". Monster 0 is the sample monster (with its ignored
// bits set); monster 1, "ア", drops item 255 at drop rate 0; monster 2, with
// the empty name, drops item 7, which has the empty name too; monster 3
// drops item 229. Items 229 and 255 are named "イ". Everything else is zero,
// so named "サンプル" and dropping item 0.
std::vector<std::uint8_t> MonsterSmallRom() {
  RomBuilder builder(RomLayout::Plain4MiB);
  // The position in this list is the string number that records refer to: 0 is "サンプル", 1 the empty
  // string, 2 "ア" and 3 "イ".
  builder.PutStrings({{0x4D, 0x70, 0xF9, 0x6B}, {}, {0x43}, {0x44}});
  builder.PutMonster(
      0, {0x00, 0x00, 0xC1, 0x01, 0x00, 0x02, 0x24, 0x50, 0x00, 0x03,
          0x03, 0x00, 0x00, 0x03, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF0, 0x0F, 0x39,
          0x40, 0x0E, 0x00, 0x00, 0x08, 0x00, 0xEB});
  // The first byte is the name's string number, here 2 for "ア", and byte 12 is the number of the
  // dropped item, here 0xFF for item 255.
  builder.PutMonster(1, {0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF});
  builder.PutMonster(2, {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7});
  builder.PutMonster(3, {0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 229});
  builder.PutItem(7, {0x01});
  // The item report ends at item 228, so items 229 and 255 are visible only through the drop names
  // in the monster report.
  builder.PutItem(229, {0x03});
  builder.PutItem(255, {0x03});
  return std::move(builder.bytes());
}

// Takes the names as they are printed, so an empty name is passed as its printed form "－－－". The
// result is in the source's encoding; the caller converts the finished report.
std::string ZeroMonsterEntry(unsigned index, const char* name,
                             const char* dropName) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "(0x%03X)", index);
  std::string entry = hex;
  entry.append(name)
      .append(
          "\nLv:0, 経験値:0, ゴールド:0 最大出現数:0匹\n"
          "攻撃力:0, 守備力:0, すばやさ:0, 最大ＨＰ:0, 最大ＭＰ:0\n"
          "知能:0, パターン:0, 回避率:0, 行動回数:0, 自然回復:0, 集中攻撃:0\n"
          "ドロップアイテム名:")
      .append(dropName)
      .append(
          ", ドロップ確率:0\n"
          "耐性 炎:× 氷:× バ:× デ:× 死:× 砕:× \n"
          "     眠:× 封:× 減:× 幻:× 吸:× 乱:× 遅:× 光:× \n"
          "パレットアクセス番号:0, モンスターグラフィック番号:0\n"
          "行動番号１:000 (ani:0)\n"
          "行動番号２:000 (ani:0)\n"
          "行動番号３:000 (ani:0)\n"
          "行動番号４:000 (ani:0)\n"
          "行動番号５:000 (ani:0)\n"
          "行動番号６:000 (ani:0)\n"
          "行動番号７:000 (ani:0)\n"
          "行動番号８:000 (ani:0)\n\n");
  return entry;
}

// A small image for whole runs: its string table holds "サンプル" and an
// empty string; item 5 is the sample weapon, item 7 has the empty name, and
// every other record is zero (so named "サンプル", dropping item 0).
std::vector<std::uint8_t> ItemSmallRom() {
  RomBuilder builder(RomLayout::Plain4MiB);
  builder.PutStrings({{0x4D, 0x70, 0xF9, 0x6B}, {}});
  // Ignored bits set: byte 8, byte 9 bits 0-6, byte 14 bits 1-7, bytes 15-18.
  builder.PutItem(
      5, {0x00, 0x00, 0x00, 0x01, 0x0C, 0x00, 0xE3, 0xC7, 0xFF, 0x7F, 0x64,
          0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF});
  // Name number 1 is the empty string, which the report prints as "－－－".
  builder.PutItem(7, {0x01});
  return std::move(builder.bytes());
}

// The entry of an all-zero record: a weapon raising nothing, with the tags
// that zero flags give.
std::string ZeroItemEntry(unsigned index, const char* name) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "(0x%03X)", index);
  std::string entry = hex;
  // A zero genderLimit prints the men's tag, and zeros in reusable, sellable and sortable print
  // theirs. Zeros in valuable, cursed and eventItem print nothing.
  entry.append(name).append(
      "\n武器 (上昇能力値なし)\n"
      "装備可能: ・・・・・・・・・\n"
      "使用可能: ・・・・・・・・・\n"
      "(男性専用)(消耗品)(売却不可)(道具整理非対象)\n"
      "買値:0 売値:0\n\n");
  return entry;
}

// A run of the tool over an image, with the files in memory.
struct Workspace {
  // Stores the image under the ROM's name and has the user answer with that same name, so the run
  // finds it. Folders, old files and faults have to be set up in `files` before this call. Returns
  // what RunSequence returns.
  bool RunOn(const std::vector<std::uint8_t>& image) {
    files.AddImage(test::kRomName, MemoryImage::Of(image));
    user.answer = test::kRomName;
    return RunSequence(files, user, RunOptions{});
  }
  // A missing file and an empty one both give an empty string; Exists tells them apart.
  std::string Report(const char* name) const {
    const std::string* bytes = files.Find(name);
    return bytes == nullptr ? std::string() : *bytes;
  }
  bool Exists(const char* name) const { return files.Find(name) != nullptr; }

  // Both outlive the run, so a test can look at the files written and the messages shown
  // afterwards.
  MemoryFileSystem files;
  test::RecordingUserInterface user;
};

// The reports of an undisturbed run over `image`.
struct Reports {
  std::string monsters;
  std::string items;
};
// Uses a workspace of its own, so faults, folders or old files in the calling test's workspace
// have no effect. The failure check does not stop the function, and whatever was written is still
// returned.
Reports Reference(const std::vector<std::uint8_t>& image) {
  Workspace run;
  EXPECT_TRUE(run.RunOn(image));
  return {run.Report(MonsterReportName), run.Report(ItemReportName)};
}

// One of the two reports of a run, with its cases. The monster report is
// written first, the item report after it.
struct MonsterKind {
  static constexpr const char* Name = "Monster";
  static constexpr const char* File = MonsterReportName;
  static constexpr const char* NotCreated = "MonsterData.txtが作成できません";
  static constexpr const char* WriteFailed = "MonsterData.txtの書き込みに失敗";
  static std::string Of(const Reports& reports) { return reports.monsters; }
  static std::vector<std::uint8_t> SmallRom() { return MonsterSmallRom(); }
  // The image in which record BadName is made to name string 959.
  static std::vector<std::uint8_t> NameLookupImage() {
    return sample::BuildSampleRom({});
  }
  static constexpr unsigned BadName = 80;
  // Monster records are 37 bytes long and begin with the name's string number, so record 80 starts
  // 2960 bytes into the table.
  static constexpr std::size_t BadNameAt = MonsterTableOffset + 37 * BadName;
  // Disks that take the first k entries (and a byte more or exactly).
  static constexpr unsigned WholeEntries[] = {0, 5, 159};
};

struct ItemKind {
  static constexpr const char* Name = "Item";
  static constexpr const char* File = ItemReportName;
  static constexpr const char* NotCreated = "ItemData.txtが作成できません";
  static constexpr const char* WriteFailed = "ItemData.txtの書き込みに失敗";
  static std::string Of(const Reports& reports) { return reports.items; }
  static std::vector<std::uint8_t> SmallRom() { return ItemSmallRom(); }
  // No monster of the small image drops item 200.
  static std::vector<std::uint8_t> NameLookupImage() { return ItemSmallRom(); }
  static constexpr unsigned BadName = 200;
  // Item records are 19 bytes long and also begin with the name number: record 200 starts 3800
  // bytes into the table.
  static constexpr std::size_t BadNameAt = ItemTableOffset + 19 * BadName;
  static constexpr unsigned WholeEntries[] = {0, 170, 228};
};

using Kinds = ::testing::Types<MonsterKind, ItemKind>;
// GoogleTest calls GetName for each type in the list, so the test names carry Monster or Item
// rather than a position.
struct KindNames {
  template <typename Kind>
  static std::string GetName(int) {
    return Kind::Name;
  }
};

// The run stopped at Kind's report with one error message `text`: the
// monster report before the item report is whole (as in `reference`), and
// no item report follows a failed monster report.
template <typename Kind>
void ExpectFailedAt(const Workspace& run, const char* text,
                    const Reports& reference) {
  const auto& shown = run.user.shown;
  // Guards the shown[0] accesses below. It leaves only this function; the calling test goes on
  // with its own checks.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, test::Cp932(text));
  EXPECT_EQ(shown[0].caption, test::Cp932("エラー"));
  EXPECT_EQ(shown[0].icon, MessageIcon::Error);
  EXPECT_FALSE(shown[0].success);
  // The expected lists name the failed report as well, even where a folder stood in its place and
  // nothing could be written. What the failed report contains is left to the calling test.
  if constexpr (std::is_same_v<Kind, MonsterKind>) {
    EXPECT_EQ(test::Created(run.files),
              std::vector<std::string>{MonsterReportName});
    EXPECT_FALSE(run.Exists(ItemReportName));
  } else {
    EXPECT_EQ(test::Created(run.files),
              (std::vector<std::string>{MonsterReportName, ItemReportName}));
    EXPECT_EQ(run.Report(MonsterReportName), reference.monsters);
  }
}

// Deriving from Workspace gives each test its own files and user. In the typed tests the base
// depends on the type parameter, so its members have to be reached through `this->`.
template <typename Kind>
class ReportRunTest : public ::testing::Test, protected Workspace {};
TYPED_TEST_SUITE(ReportRunTest, Kinds, KindNames);

TYPED_TEST(ReportRunTest, NameLookupFailureKeepsTheEntriesBeforeIt) {
  std::vector<std::uint8_t> image = TypeParam::NameLookupImage();
  // Has to run before the image is changed below, since the reference needs the name lookup to
  // succeed.
  const Reports reference = Reference(image);
  const std::string whole = TypeParam::Of(reference);
  // The name number is stored low byte first: 0x03BF is 959, far beyond the strings of the small
  // image.
  image[TypeParam::BadNameAt] = 0xBF;  // string 959
  image[TypeParam::BadNameAt + 1] = 0x03;
  EXPECT_FALSE(this->RunOn(image));
  ExpectFailedAt<TypeParam>(*this, "指定された固定文字列は存在しない",
                            reference);
  EXPECT_EQ(this->Report(TypeParam::File),
            FirstEntries(whole, TypeParam::BadName));
  // FirstEntries returns the whole report when it finds no cut. This shows that the comparison
  // above really was against a shortened report.
  EXPECT_NE(FirstEntries(whole, TypeParam::BadName), whole);
}

TYPED_TEST(ReportRunTest, ReportThatCannotBeCreatedFailsTheRun) {
  const Reports reference = Reference(TypeParam::SmallRom());
  // A folder already holding the report's name keeps a file of that name from being created.
  this->files.AddFolder(TypeParam::File);
  EXPECT_FALSE(this->RunOn(TypeParam::SmallRom()));
  ExpectFailedAt<TypeParam>(*this, TypeParam::NotCreated, reference);
}

TYPED_TEST(ReportRunTest, WriteFailureKeepsTheEntriesBeforeIt) {
  const Reports reference = Reference(TypeParam::SmallRom());
  const std::string whole = TypeParam::Of(reference);
  for (unsigned k : TypeParam::WholeEntries) {
    // With 0 extra bytes the room ends exactly after entry k - 1; with 1, the first byte of entry
    // k would still fit. Both must leave the same file, so no part of an unfinished entry may
    // remain.
    for (long long extra : {0, 1}) {
      SCOPED_TRACE("entries " + std::to_string(k) + " + " +
                   std::to_string(extra) + " bytes");
      // A new workspace for each limit, because ExpectFailedAt counts on exactly one message and
      // on the files of a single run.
      Workspace run;
      // For k = 0 and no extra bytes the limit is 0: the report is still created, but stays empty.
      run.files.SetFaults(
          TypeParam::File,
          {.sizeLimit =
               static_cast<long long>(FirstEntries(whole, k).size()) + extra});
      EXPECT_FALSE(run.RunOn(TypeParam::SmallRom()));
      ExpectFailedAt<TypeParam>(run, TypeParam::WriteFailed, reference);
      EXPECT_EQ(run.Report(TypeParam::File), FirstEntries(whole, k));
    }
  }
}

TYPED_TEST(ReportRunTest, LongerOldReportIsReplaced) {
  const std::string whole = TypeParam::Of(Reference(TypeParam::SmallRom()));
  // Twice the length of the new report, so leftovers of the old text would show after the new end
  // if the file were only overwritten from its start.
  this->files.AddFile(TypeParam::File, std::string(2 * whole.size(), 'x'));
  EXPECT_TRUE(this->RunOn(TypeParam::SmallRom()));
  EXPECT_EQ(this->Report(TypeParam::File), whole);
}

class ReportRunOfEachKindTest : public ::testing::Test, protected Workspace {};

// Checks the special records 0 to 3 one by one, then the all-zero records up to 159, where both
// the monster and its drop are named "サンプル".
TEST_F(ReportRunOfEachKindTest, MonsterSmallRomGivesEveryEntryByteForByte) {
  ASSERT_TRUE(RunOn(MonsterSmallRom()));
  std::string expected = SampleMonsterEntry;
  expected.append(ZeroMonsterEntry(1, "ア", "イ"));
  // An empty name and an empty drop name both print as "－－－"; neither is left blank.
  expected.append(ZeroMonsterEntry(2, "－－－", "－－－"));
  expected.append(ZeroMonsterEntry(3, "サンプル", "イ"));
  for (unsigned i = 4; i < 160; ++i) {
    expected.append(ZeroMonsterEntry(i, "サンプル", "サンプル"));
  }
  EXPECT_EQ(Report(MonsterReportName), test::Cp932(expected));
}

TEST_F(ReportRunOfEachKindTest, ItemSmallRomGivesEveryEntryByteForByte) {
  ASSERT_TRUE(RunOn(ItemSmallRom()));
  std::string expected;
  // The item report covers items 0 to 228, which is 229 entries.
  for (unsigned i = 0; i < 229; ++i) {
    if (i == 5) {
      expected.append(SampleItemEntry);
    } else {
      expected.append(ZeroItemEntry(i, i == 7 ? "－－－" : "サンプル"));
    }
  }
  EXPECT_EQ(Report(ItemReportName), test::Cp932(expected));
}

TEST_F(ReportRunOfEachKindTest, EveryImageLayoutGivesTheSameReports) {
  ASSERT_TRUE(RunOn(sample::BuildSampleRom({})));
  const std::string monsters = Report(MonsterReportName);
  const std::string items = Report(ItemReportName);
  // 160 monsters at 17 lines each, 2720 newlines in all. The check below adds that lines end in a
  // bare newline, with no carriage return.
  EXPECT_EQ(std::count(monsters.begin(), monsters.end(), '\n'), 160 * 17);
  EXPECT_EQ(monsters.find('\r'), std::string::npos);
  // The same sample content in two other image layouts has to give identical reports, so where the
  // layout places the data must not show in the output.
  for (RomLayout layout : {RomLayout::Headered4MiB, RomLayout::Plain6MiB}) {
    Workspace other;
    ASSERT_TRUE(other.RunOn(sample::BuildSampleRom({.layout = layout})));
    EXPECT_EQ(other.Report(MonsterReportName), monsters);
    EXPECT_EQ(other.Report(ItemReportName), items);
  }
}

}  // namespace
}  // namespace zt8
