// The item report: one entry's text, its formatting pieces, and ItemData.txt
// as a whole run writes it.
#include "report/item_report.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/run_sequence.h"
#include "report/monster_report.h"
#include "report/report_format.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using sample::RomBuilder;
using sample::RomLayout;

// Compares the text made for one ItemRecord with expected bytes, then the item report that a whole
// run leaves behind. The entry tests start from SampleItem, change the fields under test, and
// convert the expected UTF-8 text to CP932. The run tests pass the SmallRom image through
// RunSequence, with the files and the user's answer held in memory by Workspace. The failure tests
// measure what is left against a Reference run made in a workspace of its own. NameOf needs text
// that fits in a Name; the bytes after it stay zero.
Name NameOf(const std::string& sjis) {
  Name name{};
  std::copy(sjis.begin(), sjis.end(), name.begin());
  return name;
}

// The sample weapon: record 5, with no tags.
ItemRecord SampleItem() {
  // Fields not set below stay zero: no class in the use mask, and the valuable, cursed and event
  // flags off.
  ItemRecord r{};
  r.index = 5;
  r.name = NameOf(test::Cp932("サンプル"));
  r.category = 0;
  r.statType = 1;
  r.statValue = 12;
  r.equipMask = 0x1E3;  // bits 0, 1, 5, 6, 7, 8
  // This flag, sellable and sortable each add a tag when they are zero, so a record without tags
  // must set them.
  r.reusable = 1;
  r.sellable = 1;
  // 2 gives no gender tag; 0 and 3 give the men's tag and 1 the women's.
  r.genderLimit = 2;
  r.sortable = 1;
  r.price = 100;
  return r;
}

// UTF-8, so a comparison has to convert it first. The selling price is 100 * 3 / 4 = 75, and the
// blank line at the end closes the entry. With no tags there is no tag line at all, not an empty
// one.
const char SampleEntry[] =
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
  EXPECT_EQ(Entry(SampleItem()), test::Cp932(SampleEntry));
}

// Categories 0 to 4 have a label. From 5 up, the label line and the equip line are both left out,
// though the record still has a stat bonus and an equip mask; the use line stays.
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

// Types 1 to 6 name a stat; 0 and the values from 7 up give the fixed text and ignore the value. A
// bonus of 0 is still printed, and 65535 shows that the value is not taken as signed.
TEST(ItemEntryTest, StatBonusTexts) {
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
    // No equipment, so the expected entry has just the name, use, tag and price lines.
    record.category = 7;
    c.change(record);
    std::string expected = "(0x005)サンプル\n使用可能: ・・・・・・・・・\n";
    // The line break belongs to the tag line, so it goes when there are no tags.
    if (*c.tags != '\0') expected.append(c.tags).append("\n");
    expected.append("買値:100 売値:75\n\n");
    EXPECT_EQ(Entry(record), test::Cp932(expected)) << c.what;
  }
}

// Small prices show the rounding: 1 * 3 / 4 gives 0, 2 gives 1 and 3 gives 2. For 0xFFFFFF the
// exact result is 12582911.25, printed as 12582911.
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
    // Stops here if the entry is too short, as the unsigned subtraction below would wrap around.
    ASSERT_GE(entry.size(), line.size());
    EXPECT_EQ(entry.substr(entry.size() - line.size()), line) << c.price;
    // The first match is the one at the end, so the line occurs once.
    EXPECT_EQ(entry.find(line), entry.size() - line.size()) << c.price;
  }
}

// Bit 0 is the leftmost class and bit 8 the rightmost; a clear bit leaves a dot in its place.
// 0x0AA sets bits 1, 3, 5 and 7, so the second, fourth, sixth and eighth classes show.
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
    // Nine characters of two bytes each after the "x", whichever bits are set.
    EXPECT_EQ(text.size(), 1u + 18u);
  }
  // The use line takes the use mask, the equip line the equip mask.
  ItemRecord record = SampleItem();
  // Opposite ends of the mask, so swapping the two fields would change both lines.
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
    // A search from the back limited to position 0 matches only at the start. The prefix is ASCII
    // and needs no conversion.
    EXPECT_EQ(Entry(record).rfind(prefix, 0), 0u) << int{index};
  }
}

// A small image for whole runs: its string table holds "サンプル" and an
// empty string; item 5 is the sample weapon, item 7 has the empty name, and
// every other record is zero (so named "サンプル", dropping item 0).
std::vector<std::uint8_t> SmallRom() {
  RomBuilder builder(RomLayout::Plain4MiB);
  builder.PutStrings({{0x4D, 0x70, 0xF9, 0x6B}, {}});
  // Ignored bits set: byte 8, byte 9 bits 0-6, byte 14 bits 1-7, bytes 15-18.
  builder.PutItem(
      5, {0x00, 0x00, 0x00, 0x01, 0x0C, 0x00, 0xE3, 0xC7, 0xFF, 0x7F, 0x64,
          0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF});
  // Name number 1 is the second string, the empty one; the report shows it as three dashes.
  builder.PutItem(7, {0x01});
  return std::move(builder.bytes());
}

// The entry of an all-zero record: a weapon raising nothing, with the tags
// that zero flags give.
std::string ZeroItemEntry(unsigned index, const char* name) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "(0x%03X)", index);
  std::string entry = hex;
  entry.append(name).append(
      "\n武器 (上昇能力値なし)\n"
      "装備可能: ・・・・・・・・・\n"
      "使用可能: ・・・・・・・・・\n"
      "(男性専用)(消耗品)(売却不可)(道具整理非対象)\n"
      "買値:0 売値:0\n\n");
  return entry;
}

// The first `count` entries of a report.
std::string FirstEntries(const std::string& report, unsigned count) {
  // The marker below starts with the end of the previous entry, which entry 0 does not have.
  if (count == 0) return "";
  char marker[16];
  std::snprintf(marker, sizeof marker, "\n\n(0x%03X)", count);
  // The search needs the blank line as well as the next index. The cut keeps both line breaks, so
  // the last entry stays whole; if entry `count` is not there, the whole report comes back.
  const std::size_t at = report.find(marker);
  return at == std::string::npos ? report : report.substr(0, at + 2);
}

// A run of the tool over an image, with the files in memory.
struct Workspace {
  // The image is stored under the name that the user interface then gives as its answer, so the
  // run opens this image. The result is the run's own success.
  bool RunOn(const std::vector<std::uint8_t>& image) {
    files.AddImage(test::kRomName, MemoryImage::Of(image));
    user.answer = test::kRomName;
    return RunSequence(files, user, RunOptions{});
  }
  // A file that does not exist reads as empty text.
  std::string Report(const char* name) const {
    const std::string* bytes = files.Find(name);
    return bytes == nullptr ? std::string() : *bytes;
  }
  bool Exists(const char* name) const { return files.Find(name) != nullptr; }

  MemoryFileSystem files;
  test::RecordingUserInterface user;
};

class ItemDumpTest : public ::testing::Test, protected Workspace {
 protected:
  // The reports of an undisturbed run over `image`.
  static std::pair<std::string, std::string> Reference(
      const std::vector<std::uint8_t>& image) {
    // A separate workspace, so that neither the reports nor the messages of this run reach the
    // fixture's own. The check below cannot be an ASSERT, because the function returns a value.
    Workspace run;
    EXPECT_TRUE(run.RunOn(image));
    return {run.Report(MonsterReportName), run.Report(ItemReportName)};
  }
  void ExpectOnlyError(const char* text) const {
    // Must be fatal, as the lines below index the first message.
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].text, test::Cp932(text));
    EXPECT_EQ(user.shown[0].caption, test::Cp932("エラー"));
    EXPECT_EQ(user.shown[0].icon, MessageIcon::Error);
    EXPECT_FALSE(user.shown[0].success);
  }
};

TEST_F(ItemDumpTest, SmallRomGivesEveryEntryByteForByte) {
  ASSERT_TRUE(RunOn(SmallRom()));
  std::string expected;
  // Items 0 to 228, in the order of their index.
  for (unsigned i = 0; i < 229; ++i) {
    if (i == 5) {
      expected.append(SampleEntry);
    } else {
      expected.append(ZeroItemEntry(i, i == 7 ? "－－－" : "サンプル"));
    }
  }
  EXPECT_EQ(Report(ItemReportName), test::Cp932(expected));
}

TEST_F(ItemDumpTest, NameLookupFailureKeepsTheEntriesBeforeIt) {
  const auto [monsters, items] = Reference(SmallRom());
  std::vector<std::uint8_t> image = SmallRom();
  // The number is stored low byte first: 0x03BF is 959, far beyond the two strings of this image.
  // Records are 19 bytes long, so item 200 starts 3800 bytes into the table.
  image[ItemTableOffset + 19 * 200] = 0xBF;  // item 200 names string 959
  image[ItemTableOffset + 19 * 200 + 1] = 0x03;
  EXPECT_FALSE(RunOn(image));
  ExpectOnlyError("指定された固定文字列は存在しない");
  EXPECT_EQ(Report(MonsterReportName), monsters);
  // Items 0 to 199 are kept, and nothing of item 200, not even its index.
  EXPECT_EQ(Report(ItemReportName), FirstEntries(items, 200));
  // Shows that FirstEntries did cut; otherwise the comparison above could pass with a complete
  // report.
  EXPECT_NE(FirstEntries(items, 200), items);
}

TEST_F(ItemDumpTest, ReportThatCannotBeCreatedFailsTheRun) {
  const std::string monsters = Reference(SmallRom()).first;
  // A folder of that name keeps the file from being created, after the monster report has been
  // written.
  files.AddFolder(ItemReportName);
  EXPECT_FALSE(RunOn(SmallRom()));
  ExpectOnlyError("ItemData.txtが作成できません");
  EXPECT_EQ(Report(MonsterReportName), monsters);
}

TEST_F(ItemDumpTest, WriteFailureKeepsTheEntriesBeforeIt) {
  const auto [monsters, items] = Reference(SmallRom());
  // A disk that takes the item report's first 170 entries and a byte more.
  files.SetFaults(
      ItemReportName,
      {.sizeLimit =
           static_cast<long long>(FirstEntries(items, 170).size()) + 1});
  EXPECT_FALSE(RunOn(SmallRom()));
  ExpectOnlyError("ItemData.txtの書き込みに失敗");
  EXPECT_EQ(Report(MonsterReportName), monsters);
  // The write that passes the limit stores nothing, so the spare byte stays unused and the report
  // ends with a whole entry.
  EXPECT_EQ(Report(ItemReportName), FirstEntries(items, 170));
}

TEST_F(ItemDumpTest, LongerOldReportIsReplaced) {
  const std::string items = Reference(SmallRom()).second;
  // Twice the new length, so writing over it in place would leave old text at the end.
  files.AddFile(ItemReportName, std::string(2 * items.size(), 'x'));
  EXPECT_TRUE(RunOn(SmallRom()));
  EXPECT_EQ(Report(ItemReportName), items);
}

}  // namespace
}  // namespace zt8
