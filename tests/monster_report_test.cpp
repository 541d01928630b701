// The monster report: one entry's text, its resistance grades, and
// MonsterData.txt as a whole run writes it.
#include "report/monster_report.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/run_sequence.h"
#include "report/item_report.h"
#include "report/report_format.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using sample::RomBuilder;
using sample::RomLayout;

// Takes text already in CP932. The name starts zeroed and the copy adds no terminator, so the text
// must be shorter than Name for a zero to end it.
Name NameOf(const std::string& sjis) {
  Name name{};
  std::copy(sjis.begin(), sjis.end(), name.begin());
  return name;
}

// The sample monster, with made-up values.
MonsterRecord SampleMonster() {
  // Fields not set here, such as maxMp and intelligence, stay zero and print as 0 in SampleEntry.
  // The two must be changed together, along with the bytes of monster 0 in SmallRom, whose entry
  // is compared with the same text.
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
  r.resistances = {0, 1, 2, 3};
  r.paletteNumber = 12;
  r.graphicNumber = 3;
  // The first and last slots carry values, to show both ends of the list; 7 prints padded as 007,
  // while the animation beside it is not padded.
  r.actions = {7, 0, 0, 0, 0, 0, 0, 511};
  r.actionAnims = {0, 0, 0, 0, 0, 0, 0, 15};
  return r;
}

const char SampleEntry[] =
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

std::string Entry(const MonsterRecord& record) {
  std::string entry;
  WriteMonsterEntry(record, entry);
  return entry;
}

TEST(MonsterEntryTest, SampleEntryByteForByte) {
  EXPECT_EQ(Entry(SampleMonster()), test::Cp932(SampleEntry));
}

// Every number differs from its neighbours, so each shows up in its own
// place; the entry prints whatever the record holds, even beyond what the
// narrow fields of a ROM record can carry.
TEST(MonsterEntryTest, EveryValueInItsPlace) {
  MonsterRecord r{};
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
  // The four grades repeat over the fourteen slots, so a slot printed one place off changes its
  // mark.
  r.resistances = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
  r.paletteNumber = 1020;
  r.graphicNumber = 253;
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

TEST(MonsterEntryTest, EachResistanceUnderItsLabel) {
  // In the order of the resistances array. The first six stand on the first line and the other
  // eight on the second.
  const char* labels[] = {"炎", "氷", "バ", "デ", "死", "砕", "眠",
                          "封", "減", "幻", "吸", "乱", "遅", "光"};
  for (std::size_t strong = 0; strong < ResistanceCount; ++strong) {
    MonsterRecord r = SampleMonster();
    r.resistances = {};
    r.resistances[strong] = 3;
    // The text searched for runs from the line break before 耐性 to the start of the palette line,
    // so a match covers both lines whole; an extra or missing label anywhere between makes the
    // search fail.
    std::string lines = "\n耐性 ";
    for (std::size_t k = 0; k < ResistanceCount; ++k) {
      if (k == 6) lines.append("\n     ");
      lines.append(labels[k]).append(k == strong ? ":◎ " : ":× ");
    }
    lines.append("\nパレット");
    EXPECT_NE(Entry(r).find(test::Cp932(lines)), std::string::npos)
        << labels[strong];
  }
}

TEST(MonsterEntryTest, ResistanceGrades) {
  // Grades 0 to 3 append a mark and a space. The larger values tried, up to the largest the type
  // can hold, append nothing and leave the label as it was.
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

// A small image for whole runs. Its string table holds "サンプル", an empty
// string, "ア" and "イ". Monster 0 is the sample monster (with its ignored
// bits set); monster 1, "ア", drops item 255 at drop rate 0; monster 2, with
// the empty name, drops item 7, which has the empty name too; monster 3
// drops item 229. Items 229 and 255 are named "イ". Everything else is zero,
// so named "サンプル" and dropping item 0.
std::vector<std::uint8_t> SmallRom(RomLayout layout = RomLayout::Plain4MiB) {
  RomBuilder builder(layout);
  // The strings are numbered 0 to 3 in this order, and the name bytes of the monsters and items
  // below refer to those numbers.
  builder.PutStrings({{0x4D, 0x70, 0xF9, 0x6B}, {}, {0x43}, {0x44}});
  // Packs the values of SampleMonster: byte 2 is level 1 with its two ignored top bits set, 0x24
  // in byte 6 is attack 9 shifted by two, and 0x03 in byte 9 is palette number 3 * 4 = 12. In byte
  // 29, 0x39 holds evasion 1 and drop rate 7; 0x40 and 0x0E in bytes 30 and 31 are grades 1, 2 and
  // 3 for slots 1 to 3. In byte 36, 0xEB is 5 in bits 1-4 with the ignored bits set around it.
  builder.PutMonster(
      0, {0x00, 0x00, 0xC1, 0x01, 0x00, 0x02, 0x24, 0x50, 0x00, 0x03,
          0x03, 0x00, 0x00, 0x03, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF0, 0x0F, 0x39,
          0x40, 0x0E, 0x00, 0x00, 0x08, 0x00, 0xEB});
  builder.PutMonster(1, {0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF});
  builder.PutMonster(2, {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7});
  builder.PutMonster(3, {0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 229});
  builder.PutItem(7, {0x01});
  builder.PutItem(229, {0x03});
  builder.PutItem(255, {0x03});
  // bytes() gives a reference into the builder, which a plain return would copy; the move hands
  // over the whole image, and the builder is not used again.
  return std::move(builder.bytes());
}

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

// The first `count` entries of a report.
std::string FirstEntries(const std::string& report, unsigned count) {
  // The first entry has no blank line before it, so its marker would not be found and the whole
  // report would come back instead of nothing.
  if (count == 0) return "";
  char marker[16];
  // The marker is the start of the entry after the last one wanted: for a count of 80 it is
  // (0x050) with the two line breaks before it.
  std::snprintf(marker, sizeof marker, "\n\n(0x%03X)", count);
  const std::size_t at = report.find(marker);
  // The two line breaks that end the last entry are kept, hence at + 2. A count beyond the entries
  // present gives the report unchanged.
  return at == std::string::npos ? report : report.substr(0, at + 2);
}

// A run of the tool over an image, with the files in memory.
struct Workspace {
  bool RunOn(const std::vector<std::uint8_t>& image) {
    files.AddImage(test::kRomName, MemoryImage::Of(image));
    user.answer = test::kRomName;
    return RunSequence(files, user, RunOptions{});
  }
  std::string Report(const char* name) const {
    const std::string* bytes = files.Find(name);
    return bytes == nullptr ? std::string() : *bytes;
  }
  bool Exists(const char* name) const { return files.Find(name) != nullptr; }

  MemoryFileSystem files;
  test::RecordingUserInterface user;
};

class MonsterDumpTest : public ::testing::Test, protected Workspace {
 protected:
  static std::string ReferenceMonsters(const std::vector<std::uint8_t>& image) {
    // A workspace of its own keeps this run's files and messages out of the fixture's, which the
    // test then examines.
    Workspace run;
    EXPECT_TRUE(run.RunOn(image));
    return run.Report(MonsterReportName);
  }
  // One error message, the monster report as given, and no item report.
  void ExpectFailedMonsterDump(const char* text) const {
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].text, test::Cp932(text));
    EXPECT_EQ(user.shown[0].caption, test::Cp932("エラー"));
    EXPECT_EQ(user.shown[0].icon, MessageIcon::Error);
    EXPECT_FALSE(user.shown[0].success);
    EXPECT_EQ(test::Created(files),
              std::vector<std::string>{MonsterReportName});
    EXPECT_FALSE(Exists(ItemReportName));
  }
};

TEST_F(MonsterDumpTest, SmallRomGivesEveryEntryByteForByte) {
  ASSERT_TRUE(RunOn(SmallRom()));
  std::string expected = SampleEntry;
  expected.append(ZeroMonsterEntry(1, "ア", "イ"));
  expected.append(ZeroMonsterEntry(2, "－－－", "－－－"));
  expected.append(ZeroMonsterEntry(3, "サンプル", "イ"));
  for (unsigned i = 4; i < 160; ++i) {
    expected.append(ZeroMonsterEntry(i, "サンプル", "サンプル"));
  }
  EXPECT_EQ(Report(MonsterReportName), test::Cp932(expected));
}

TEST_F(MonsterDumpTest, EveryImageLayoutGivesTheSameReports) {
  ASSERT_TRUE(RunOn(sample::BuildSampleRom({})));
  const std::string monsters = Report(MonsterReportName);
  const std::string items = Report(ItemReportName);
  // An entry is 17 lines: eight of values, eight of actions and the blank one.
  EXPECT_EQ(std::count(monsters.begin(), monsters.end(), '\n'), 160 * 17);
  EXPECT_EQ(monsters.find('\r'), std::string::npos);
  for (RomLayout layout : {RomLayout::Headered4MiB, RomLayout::Plain6MiB}) {
    Workspace other;
    ASSERT_TRUE(other.RunOn(sample::BuildSampleRom({.layout = layout})));
    EXPECT_EQ(other.Report(MonsterReportName), monsters);
    EXPECT_EQ(other.Report(ItemReportName), items);
  }
}

TEST_F(MonsterDumpTest, NameLookupFailureKeepsTheEntriesBeforeIt) {
  const std::vector<std::uint8_t> image = sample::BuildSampleRom({});
  const std::string monsters = ReferenceMonsters(image);
  RomBuilder builder(RomLayout::Plain4MiB);
  builder.bytes() = image;
  const std::uint8_t badName[] = {0xBF, 0x03};  // string 959
  // A plain image has no copier header, so the ROM offset is also the file position. Two bytes
  // replace only the nameId of monster 80.
  builder.Put(MonsterTableOffset + 37 * 80, badName, 2);
  EXPECT_FALSE(RunOn(builder.bytes()));
  ExpectFailedMonsterDump("指定された固定文字列は存在しない");
  EXPECT_EQ(Report(MonsterReportName), FirstEntries(monsters, 80));
  // FirstEntries returns the whole report when it finds no marker, so this makes sure that the
  // text compared above really is cut.
  EXPECT_NE(FirstEntries(monsters, 80), monsters);
}

TEST_F(MonsterDumpTest, ReportThatCannotBeCreatedFailsTheRun) {
  files.AddFolder(MonsterReportName);
  EXPECT_FALSE(RunOn(SmallRom()));
  ExpectFailedMonsterDump("MonsterData.txtが作成できません");
}

TEST_F(MonsterDumpTest, WriteFailureKeepsTheEntriesBeforeIt) {
  const std::string monsters = ReferenceMonsters(SmallRom());
  // Disks that take the first k entries, and a byte more or exactly.
  for (unsigned k : {0u, 5u, 159u}) {
    // The limit falls at the end of entry k or one byte into the next. Both must leave the same
    // file: an entry that does not fit is not kept in part. With k = 0 and no extra byte, nothing
    // can be written at all.
    for (long long extra : {0, 1}) {
      Workspace run;
      run.files.SetFaults(MonsterReportName,
                          {.sizeLimit = static_cast<long long>(
                                            FirstEntries(monsters, k).size()) +
                                        extra});
      EXPECT_FALSE(run.RunOn(SmallRom()));
      ASSERT_EQ(run.user.shown.size(), 1u);
      EXPECT_EQ(run.user.shown[0].text,
                test::Cp932("MonsterData.txtの書き込みに失敗"));
      EXPECT_EQ(run.Report(MonsterReportName), FirstEntries(monsters, k))
          << "entries " << k;
      EXPECT_FALSE(run.Exists(ItemReportName));
    }
  }
}

TEST_F(MonsterDumpTest, LongerOldReportIsReplaced) {
  const std::string monsters = ReferenceMonsters(SmallRom());
  // Twice the length, so that writing over the old file without cutting it would leave x
  // characters at the end.
  files.AddFile(MonsterReportName, std::string(2 * monsters.size(), 'x'));
  EXPECT_TRUE(RunOn(SmallRom()));
  EXPECT_EQ(Report(MonsterReportName), monsters);
}

}  // namespace
}  // namespace zt8
