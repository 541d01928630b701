// zt8dump patch through the program's dispatch, on files in memory: the
// untouched exports of every layout change nothing; edits give an image
// that decodes to them, equals the base elsewhere, keeps a valid checksum,
// and the same image through the .bps and .ips (applied by the tests' own
// appliers); every kind of error is listed, exits 1 and writes nothing.
#include "app/patch_command.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "app/run_sequence.h"
#include "model/fields.h"
#include "report/csv_report.h"
#include "report/export_fields.h"
#include "report/json_report.h"
#include "rom/decode.h"
#include "rom/rom_edit.h"
#include "rom/rom_image.h"
#include "rom/rom_survey.h"
#include "rom/span_file.h"
#include "sample_rom.h"
#include "support/patch_appliers.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using sample::RomLayout;
using Bytes = std::vector<std::uint8_t>;

struct Decoded {
  std::vector<MonsterRecord> monsters;
  std::vector<ItemRecord> items;
};

Decoded DecodeBytes(const Bytes& file) {
  RomImage rom;
  EXPECT_EQ(rom.Open(std::make_unique<SpanFile>(file)), RomError::None);
  Decoded decoded;
  EXPECT_EQ(DecodeMonsters(rom, decoded.monsters), RomError::None);
  EXPECT_EQ(DecodeItems(rom, decoded.items), RomError::None);
  return decoded;
}

// Splits at commas alone, without CSV quoting, so it suits cells that hold no comma or quote.
// "a,,b" gives three cells and an empty line gives one.
std::vector<std::string> SplitLine(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = line.find(',', from);
    // For the last cell comma is npos; the count is then larger than what is left, and substr
    // stops at the end of the line.
    cells.push_back(line.substr(from, comma - from));
    if (comma == std::string::npos) return cells;
    from = comma + 1;
  }
}

// The CSV export with the cell of `column` in data row `row` replaced.
std::string SetCell(const std::string& csv, std::size_t row,
                    const std::string& column, const std::string& value) {
  std::vector<std::string> lines;
  // Every line must end in CRLF, since the next one is taken to start two bytes past the match.
  for (std::size_t at = 0; at < csv.size();) {
    const std::size_t end = csv.find("\r\n", at);
    lines.push_back(csv.substr(at, end - at));
    at = end + 2;
  }
  const std::vector<std::string> header = SplitLine(lines[0].substr(3));
  std::vector<std::string> cells = SplitLine(lines.at(row + 1));
  // A column that is not in the header gives an index one past its last cell, and at() throws
  // instead of writing elsewhere.
  cells.at(std::find(header.begin(), header.end(), column) - header.begin()) =
      value;
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    line += (i ? "," : "") + cells[i];
  }
  lines[row + 1] = line;
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

class PatchCommandTest : public ::testing::Test {
 protected:
  // Starts over: a new file system, the sample image under kBase, and its decoded records with
  // their CSV exports, which the tests edit. Files written before are gone. SetUp has already
  // loaded the default image when a test calls this with other options.
  void Load(const sample::SampleOptions& options) {
    base = sample::BuildSampleRom(options);
    files = std::make_unique<MemoryFileSystem>();
    files->AddImage(kBase, MemoryImage::Of(base));
    decoded = DecodeBytes(base);
    monsterCsv = RenderMonsterCsv(decoded.monsters);
    itemCsv = RenderItemCsv(decoded.items);
  }
  void SetUp() override { Load({}); }

  int Run(std::vector<std::string> args) {
    // Messages are cleared so that Shown tells of this run alone. The files are kept, so later
    // runs see what earlier ones wrote.
    user.usage.clear();
    user.shown.clear();
    user.printed.clear();
    args.insert(args.begin(), "patch");
    return RunProgram(*files, user, args);
  }
  // Joins the three kinds of output in a fixed order, not the order in which they appeared.
  // Comparing the result with one exact line also proves that nothing else was said.
  std::string Shown() const {
    std::string all;
    for (const std::string& text : user.printed) all += text;
    for (const std::string& text : user.usage) all += text;
    for (const test::ShownMessage& message : user.shown) {
      all += message.utf8Text + "\n";
    }
    return all;
  }
  Bytes Written(const std::string& path) const {
    const std::string* bytes = files->Find(path);
    EXPECT_NE(bytes, nullptr) << path;
    return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes{};
  }

  // How many records, of both tables, name each string.
  std::map<std::uint16_t, int> NameUses() const {
    std::map<std::uint16_t, int> uses;
    for (const auto& m : decoded.monsters) ++uses[m.nameId];
    for (const auto& i : decoded.items) ++uses[i.nameId];
    return uses;
  }
  // A monster whose string no other record names, of plain characters.
  std::size_t LoneMonster(std::size_t from = 0) const {
    // Both tables count, because a monster and an item can name the same string. Renaming a shared
    // string would change other records too.
    const auto uses = NameUses();
    for (std::size_t i = from; i < decoded.monsters.size(); ++i) {
      // The three dashes stand for the empty string. A bracket begins codes such as [AC], which do
      // not fit the three bytes a character that the tests count on.
      const std::string name = exports::NameText(decoded.monsters[i].name);
      if (uses.at(decoded.monsters[i].nameId) == 1 && name != "－－－" &&
          name.find('[') == std::string::npos) {
        return i;
      }
    }
    ADD_FAILURE() << "no monster of its own name";
    return 0;
  }

  const std::string kBase = "zt8.smc";
  Bytes base;
  std::unique_ptr<MemoryFileSystem> files;
  test::RecordingUserInterface user;
  Decoded decoded;
  std::string monsterCsv;
  std::string itemCsv;
};

TEST_F(PatchCommandTest, UntouchedExportsOfEveryLayoutChangeNothing) {
  for (const RomLayout layout :
       {RomLayout::Plain4MiB, RomLayout::Headered4MiB, RomLayout::Plain6MiB}) {
    SCOPED_TRACE(static_cast<int>(layout));
    Load({.layout = layout});
    files->AddFile("M.csv", monsterCsv);
    files->AddFile("I.csv", itemCsv);
    files->AddFile("M.json", RenderMonsterJson(decoded.monsters));
    files->AddFile("I.json", RenderItemJson(decoded.items));
    for (const char* edits : {"csv", "json"}) {
      const std::string m = std::string("M.") + edits;
      const std::string i = std::string("I.") + edits;
      EXPECT_EQ(Run({"-o", "out.bps", kBase, m, i}), 0);
      EXPECT_EQ(Shown(), "変更はありません\n");
      EXPECT_EQ(files->Find("out.bps"), nullptr);
    }
  }
}

TEST_F(PatchCommandTest, TheImageHoldsTheEditsAndTheBaseElsewhere) {
  for (const RomLayout layout :
       {RomLayout::Plain4MiB, RomLayout::Headered4MiB, RomLayout::Plain6MiB}) {
    SCOPED_TRACE(static_cast<int>(layout));
    Load({.layout = layout});
    const std::size_t renamed = LoneMonster();
    const std::string oldName =
        exports::NameText(decoded.monsters[renamed].name);
    std::string newName;
    // Plain characters take three bytes in UTF-8, so this adds one "ア" for each character of the
    // old name: twelve bytes give four. A new name must have as many characters as the old.
    for (std::size_t n = 0; n < oldName.size(); n += 3) newName += "ア";
    // The largest value of the ten-bit attack. Below, 16777215 is 2^24 - 1, and cursed is flipped
    // from what the sample holds so that it is a change in any case.
    std::string csv = SetCell(monsterCsv, 11, "attack", "1023");
    csv = SetCell(csv, 11, "炎", "0");
    csv = SetCell(csv, renamed, "name", newName);
    const std::string items =
        SetCell(SetCell(itemCsv, 4, "price", "16777215"), 4, "cursed",
                decoded.items[4].cursed ? "0" : "1");
    files->AddFile("M.csv", csv);
    files->AddFile("I.csv", items);

    // Capitals in the ending: the kind of output is chosen from it without regard to case, here
    // and for out.Bps and out.IPS below.
    ASSERT_EQ(Run({"-o", "out.SMC", kBase, "M.csv", "I.csv"}), 0) << Shown();
    EXPECT_EQ(Shown(), "out.SMC を書き出しました\n");
    const Bytes image = Written("out.SMC");
    ASSERT_EQ(image.size(), base.size());
    const std::size_t header = HasCopierHeader(base.size()) ? 512 : 0;
    // The copier header is kept.
    EXPECT_TRUE(std::equal(base.begin(), base.begin() + header, image.begin()));

    const Decoded result = DecodeBytes(image);
    // The records expected are the base's with the same edits made directly, so an edit that
    // touches a neighbouring field or record shows up.
    Decoded wanted = decoded;
    wanted.monsters[11].attack = 1023;
    wanted.monsters[11].resistances[0] = 0;
    wanted.items[4].price = 16777215;
    wanted.items[4].cursed = !decoded.items[4].cursed;
    for (std::size_t i = 0; i < wanted.monsters.size(); ++i) {
      const MonsterRecord& got = result.monsters[i];
      if (i == renamed) {
        EXPECT_EQ(exports::NameText(got.name), newName);
        // The name has been compared as text, so it is taken over before the rest of the record is
        // compared byte by byte.
        wanted.monsters[i].name = got.name;
      }
      EXPECT_EQ(std::memcmp(&got, &wanted.monsters[i], sizeof got), 0) << i;
    }
    for (std::size_t i = 0; i < wanted.items.size(); ++i) {
      EXPECT_EQ(
          std::memcmp(&result.items[i], &wanted.items[i], sizeof(ItemRecord)),
          0)
          << i;
    }

    // Only the edited fields' bits, the renamed string and the checksum
    // differ from the base.
    RomInfo info;
    RomError dump = RomError::None;
    SurveyRom(image, info, dump);
    ASSERT_TRUE(info.header);
    EXPECT_TRUE(info.header->checksumValid);
    // The places are looked up in the base without its copier header, so the offsets count from
    // the start of the ROM, like the keys of allowed.
    const std::vector<StringPlace> places =
        FindStringPlaces(Bytes(base.begin() + header, base.end()));
    const StringPlace name = places[decoded.monsters[renamed].nameId];
    std::map<std::size_t, std::uint8_t> allowed;  // ROM offset -> bits
    const auto allow = [&](std::uint32_t recordAt, std::uint16_t bit,
                           std::uint8_t width) {
      // The bit counts from the record's start, the lowest of each byte first. For attack it is 50
      // with a width of 10, which gives bits 2-7 of byte 6 and bits 0-3 of byte 7: masks 0xFC and
      // 0x0F. |= keeps bits that another field has allowed in the same byte.
      for (unsigned b = bit; b < static_cast<unsigned>(bit + width); ++b) {
        allowed[recordAt + b / 8] |= static_cast<std::uint8_t>(1u << b % 8);
      }
    };
    const auto field = [](const auto& table, std::string_view key) {
      return table[FieldIndex(table, key)];
    };
    const std::uint32_t monsterAt = MonsterTableOffset + 37 * 11;
    const std::uint32_t itemAt = ItemTableOffset + 19 * 4;
    for (const char* key : {"attack", "炎"}) {
      const auto f = field(MonsterFields, key);
      allow(monsterAt, f.bitOffset, f.bitWidth);
    }
    for (const char* key : {"price", "cursed"}) {
      const auto f = field(ItemFields, key);
      allow(itemAt, f.bitOffset, f.bitWidth);
    }
    for (std::uint32_t at = 0; at < name.length; ++at) {
      allowed[name.offset + at] = 0xFF;
    }
    for (std::uint32_t at = 0; at < 4; ++at) {
      allowed[info.header->offset + 28 + at] = 0xFF;
    }
    for (std::size_t at = header; at < image.size(); ++at) {
      const auto bits = allowed.find(at - header);
      // A byte that no edit covers has mask 0, so it must equal the base; in a partly covered byte
      // the bits outside the mask must.
      const std::uint8_t mask = bits == allowed.end() ? 0 : bits->second;
      ASSERT_EQ((image[at] ^ base[at]) & ~mask, 0) << at - header;
    }

    // The patches give the same image from the base without its header.
    ASSERT_EQ(Run({"-o", "out.Bps", kBase, "M.csv", "I.csv"}), 0) << Shown();
    ASSERT_EQ(Run({"-o", "out.IPS", kBase, "M.csv", "I.csv"}), 0) << Shown();
    // The patches count offsets from the start of the ROM, so both sides lose the copier header
    // before they are applied and compared.
    const Bytes plainBase(base.begin() + header, base.end());
    const Bytes plainTarget(image.begin() + header, image.end());
    EXPECT_EQ(test::ApplyBps(Written("out.Bps"), plainBase), plainTarget);
    EXPECT_EQ(test::ApplyIps(Written("out.IPS"), plainBase), plainTarget);
  }
}

TEST_F(PatchCommandTest, TheDryRunListsTheChangesAndWritesNothing) {
  files->AddFile("M.csv", SetCell(monsterCsv, 11, "attack", "1000"));
  // diff's line of the change, base to target.
  const std::string line =
      "モンスター 0x00B " + exports::NameText(decoded.monsters[11].name) +
      ": 攻撃力 " + std::to_string(decoded.monsters[11].attack) + " → 1000\n";
  // Printed as the command's output; with no standard output to print to,
  // shown as the other lines are.
  for (const bool hasOutput : {true, false}) {
    user.hasOutput = hasOutput;
    EXPECT_EQ(Run({"--dry-run", "-o", "out.bps", kBase, "M.csv"}), 0);
    // A bool as the count gives a vector of one line or of none, so each pass also checks that the
    // line did not go to the other place.
    EXPECT_EQ(user.printed, std::vector<std::string>(hasOutput, line));
    EXPECT_EQ(user.usage, std::vector<std::string>(!hasOutput, line));
    EXPECT_EQ(files->Find("out.bps"), nullptr);
  }
}

TEST_F(PatchCommandTest, AStaleChecksumIsLeftAndSaidSo) {
  Load({.header = sample::SampleHeader::StaleChecksum});
  files->AddFile("M.csv", SetCell(monsterCsv, 11, "attack", "1000"));
  ASSERT_EQ(Run({"-o", "out.smc", kBase, "M.csv"}), 0);
  // What was written, then what to know about it.
  const std::string shown = Shown();
  const std::size_t written = shown.find("out.smc を書き出しました");
  EXPECT_NE(written, std::string::npos) << shown;
  EXPECT_GT(shown.find("チェックサムはそのままにしました"), written) << shown;
  EXPECT_NE(shown.find("チェックサムはそのままにしました"), std::string::npos);
  const Bytes image = Written("out.smc");
  const std::uint32_t at = sample::SampleHiRomHeader + 28;
  EXPECT_TRUE(
      std::equal(base.begin() + at, base.begin() + at + 4, image.begin() + at));
}

TEST_F(PatchCommandTest, EveryErrorIsListedAndNothingIsWritten) {
  const auto uses = NameUses();
  // Two monsters that share a string.
  std::size_t first = 0, second = 0;
  for (std::size_t i = 0; i < decoded.monsters.size() && !second; ++i) {
    for (std::size_t k = i + 1; k < decoded.monsters.size(); ++k) {
      if (decoded.monsters[i].nameId == decoded.monsters[k].nameId &&
          exports::NameText(decoded.monsters[i].name) != "－－－") {
        first = i;
        second = k;
        break;
      }
    }
  }
  ASSERT_NE(second, 0u);
  const std::size_t lone = LoneMonster();
  const std::string loneName = exports::NameText(decoded.monsters[lone].name);
  const std::string row = std::to_string(lone + 2) + "行目";
  const std::string shared = exports::NameText(decoded.monsters[first].name);
  std::string sameLength;
  for (std::size_t n = 0; n < shared.size(); n += 3) sameLength += "イ";
  const std::string sharedId = std::to_string(decoded.monsters[first].nameId);
  std::string loneSame;  // the lone name with its first character changed
  for (std::size_t n = 0; n < loneName.size(); n += 3) {
    loneSame += n == 0 ? "ウ" : loneName.substr(n, 3);
  }
  (void)uses;

  struct Case {
    const char* what;
    std::string csv;                // the edited MonsterData.csv ("" for none)
    std::vector<std::string> args;  // after "patch"; M.csv is the edits
    std::string line;
  };
  const std::vector<Case> cases = {
      {"out of range",
       SetCell(monsterCsv, 11, "attack", "1100"),
       {},
       "M.csv 13行目 attack: 1100 は範囲外です (0～1023)\n"},
      {"a nameId past the strings",
       SetCell(monsterCsv, 11, "nameId", "959"),
       {},
       "M.csv 13行目 nameId: 959 は範囲外です (0～958)\n"},
      {"an item's nameId past the strings",
       SetCell(itemCsv, 3, "nameId", "65535"),
       {},
       "M.csv 5行目 nameId: 65535 は範囲外です (0～958)\n"},
      {"a bad flag",
       SetCell(itemCsv, 3, "cursed", "2"),
       {},
       "M.csv 5行目 cursed: 2 は 0 か 1 で指定してください\n"},
      {"a name too long",
       SetCell(monsterCsv, lone, "name", loneName + "ア"),
       {},
       "M.csv " + row + " name: " + loneName + "ア は " +
           std::to_string(loneName.size() / 3 + 1) +
           " 文字です (元の名前と同じ " + std::to_string(loneName.size() / 3) +
           " 文字にしてください)\n"},
      {"a character with no code",
       SetCell(monsterCsv, lone, "name", "漢" + loneName.substr(3)),
       {},
       "M.csv " + row + " name: 漢" + loneName.substr(3) +
           " の「漢」はゲームの文字にありません\n"},
      {"the terminator",
       SetCell(monsterCsv, lone, "name", "[AC]" + loneName.substr(3)),
       {},
       "M.csv " + row + " name: [AC]" + loneName.substr(3) +
           " の [AC] は文字列の終わりを表すため使えません\n"},
      {"a shared string given two names",
       SetCell(SetCell(monsterCsv, first, "name", sameLength), second, "name",
               std::string("ウ") + sameLength.substr(3)),
       {},
       "M.csv " + std::to_string(second + 2) + "行目 name: ウ" +
           sameLength.substr(3) + " は同じ nameId " + sharedId + " の名前 " +
           sameLength + " と異なります\n"},
      {"a shared string renamed once",
       SetCell(monsterCsv, first, "name", sameLength),
       {},
       "M.csv " + std::to_string(second + 2) + "行目 name: " + shared +
           " は同じ nameId " + sharedId + " の名前 " + sameLength +
           " と異なります\n"},
      {"a duplicate index",
       SetCell(monsterCsv, 4, "index", "3"),
       {},
       "M.csv 6行目 index: 3 が重複しています (M.csv 5行目)\n"},
      {"one edit in the CSV, another in the JSON",
       SetCell(monsterCsv, 11, "attack", "1000"),
       {"-o", "out.bps", kBase, "M.csv", "M.json"},
       ""},
      {"one file twice",
       SetCell(monsterCsv, 11, "attack", "1000"),
       {"-o", "out.bps", kBase, "M.csv", "M.csv"},
       ""},
      {"no export",
       "a,b\r\n1,2\r\n",
       {},
       "M.csv: MonsterData・ItemData の CSV または JSON ではありません\n"},
      {"BASE as OUT",
       SetCell(monsterCsv, lone, "name", loneSame),
       {"--force", "-o", kBase, kBase, "M.csv"},
       "zt8.smc: 元の ROM には書き出せません "
       "(別のファイルを指定してください)\n"},
      {"an existing OUT",
       SetCell(monsterCsv, lone, "name", loneSame),
       {"-o", "old.bps", kBase, "M.csv"},
       "old.bps: すでにあります (上書きするには --force を指定してください)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files = std::make_unique<MemoryFileSystem>();
    files->AddImage(kBase, MemoryImage::Of(base));
    files->AddFile("M.csv", c.csv);
    files->AddFile("old.bps", "old");
    nlohmann::json json =
        nlohmann::json::parse(RenderMonsterJson(decoded.monsters));
    json["monsters"][12]["attack"] = 1001;
    files->AddFile("M.json", json.dump());
    const std::vector<std::string> args =
        c.args.empty()
            ? std::vector<std::string>{"-o", "out.bps", kBase, "M.csv"}
            : c.args;
    EXPECT_EQ(Run(args), 1);
    if (c.line.empty()) {  // every record given twice: the first hundred
      EXPECT_TRUE(Shown().starts_with(
          args.back() + " " +
          (args.back() == "M.json" ? "monsters[0]" : "2行目") +
          " index: 0 が重複しています (M.csv 2行目)\n"))
          << Shown();
      EXPECT_TRUE(Shown().ends_with(
          "エラーが 100 件を超えたため、以降は省略しました\n"));
    } else {
      EXPECT_EQ(Shown(), c.line);
    }
    // The edits, untouched, and old.bps only.
    EXPECT_EQ(files->files().size(), 3u);
    EXPECT_EQ(*files->Find("M.csv"), c.csv);
    EXPECT_EQ(*files->Find("old.bps"), "old");
    EXPECT_TRUE(files->misuses().empty());
  }
  // The same edit is written once OUT is free, or with --force.
  files->AddFile("M.csv", SetCell(monsterCsv, lone, "name", loneSame));
  EXPECT_EQ(Run({"--force", "-o", "old.bps", kBase, "M.csv"}), 0) << Shown();
  // The last string is one a record may name.
  files->AddFile("M.csv", SetCell(monsterCsv, 11, "nameId", "958"));
  EXPECT_EQ(Run({"-o", "last.smc", kBase, "M.csv"}), 0) << Shown();
  EXPECT_EQ(DecodeBytes(Written("last.smc")).monsters[11].nameId, 958);
}

TEST_F(PatchCommandTest, ACutNameCannotBeChanged) {
  Load({.worstCase = true});
  // The exported name of monster 0 is cut here, so even a new name of the same length is refused:
  // the string's end is not in the export.
  const std::string name = exports::NameText(decoded.monsters[0].name);
  files->AddFile("M.csv",
                 SetCell(monsterCsv, 0, "name", "ア" + name.substr(3)));
  EXPECT_EQ(Run({"-o", "out.bps", kBase, "M.csv"}), 1);
  EXPECT_EQ(Shown(),
            "M.csv 2行目 name: ア" + name.substr(3) +
                " は書き出しで切り詰められた名前のため変更できません\n");
  EXPECT_EQ(files->Find("out.bps"), nullptr);
}

TEST_F(PatchCommandTest, UsageErrorsExitWithTwo) {
  // In turn: no output named, no edits given, and an unknown option.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {kBase, "M.csv"}, {"-o", "out.bps", kBase}, {"--bogus"}}) {
    EXPECT_EQ(Run(args), 2);
    ASSERT_FALSE(user.usage.empty());
    EXPECT_NE(user.usage.back().find("usage: zt8dump patch"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace zt8
