// Reading edited exports back: the untouched exports change nothing, each
// accepted form of a file gives the same edits, and each kind of bad value
// gives its line. The exports are the program's own renderers' output;
// iconv (test::Cp932) makes the code page 932 form.
#include "app/edit_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/memory/memory_file_system.h"
#include "report/csv_report.h"
#include "report/json_report.h"
#include "rom/decode.h"
#include "rom/item_record.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

class EditReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryFileSystem files;  // outlives the image's file
    RomImage rom;
    test::AttachImage(rom, files, sample::BuildSampleRom({}), 0);
    ASSERT_EQ(DecodeMonsters(rom, base_.monsters), RomError::None);
    ASSERT_EQ(DecodeItems(rom, base_.items), RomError::None);
    // Covers all the values a one-byte item number can take, including those past the last item of
    // the table.
    for (unsigned i = 0; i < 256; ++i) {
      ItemRecord item{};
      ASSERT_EQ(ReadItemRecord(rom, item, static_cast<std::uint8_t>(i)),
                RomError::None);
      base_.itemSlotNames[i] = item.name;
    }
  }

  // One Edits passes through all the files in order, so the edits and error lines of several files
  // add up in it.
  Edits Read(std::vector<std::pair<std::string, std::string>> files) {
    Edits edits = StartEdits(base_);
    for (const auto& [name, bytes] : files) {
      ReadEditFile(name, bytes, base_, edits);
    }
    return edits;
  }

  std::string MonsterCsv() const { return RenderMonsterCsv(base_.monsters); }
  std::string ItemCsv() const { return RenderItemCsv(base_.items); }

  // The CSV with the cell of `column` in data row `row` (0-based) replaced.
  static std::string SetCsvCell(const std::string& csv, std::size_t row,
                                const std::string& column,
                                const std::string& value) {
    // Relies on CRLF after every line, the last one included, because the search for the line end
    // has no other way to stop.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < csv.size()) {
      const std::size_t end = csv.find("\r\n", at);
      lines.push_back(csv.substr(at, end - at));
      at = end + 2;
    }
    // A plain split without quoting, so neither the cells nor the new value may contain a comma.
    // An empty last cell is kept: "a,b," gives three cells.
    const auto split = [](const std::string& line) {
      std::vector<std::string> cells;
      std::size_t from = 0;
      for (;;) {
        const std::size_t comma = line.find(',', from);
        cells.push_back(line.substr(from, comma - from));
        if (comma == std::string::npos) return cells;
        from = comma + 1;
      }
    };
    // The BOM is three bytes in UTF-8; left in place, it would become part of the first column's
    // name. lines[0] itself keeps it, so the result still starts with a BOM.
    const auto header = split(lines[0].substr(3));  // after the BOM
    auto cells = split(lines[row + 1]);
    const std::size_t c =
        std::find(header.begin(), header.end(), column) - header.begin();
    // For an unknown column c equals the number of header cells, and at() throws, so a misspelt
    // name cannot pass as an unedited file.
    cells.at(c) = value;
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      line += (i ? "," : "") + cells[i];
    }
    lines[row + 1] = line;
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
  }

  void ExpectUnchanged(const Edits& edits) const {
    EXPECT_EQ(edits.errors, std::vector<std::string>{});
    EXPECT_TRUE(edits.names.empty());
    for (std::size_t i = 0; i < base_.monsters.size(); ++i) {
      EXPECT_EQ(std::memcmp(&edits.monsters[i], &base_.monsters[i],
                            sizeof(MonsterRecord)),
                0);
    }
    for (std::size_t i = 0; i < base_.items.size(); ++i) {
      EXPECT_EQ(
          std::memcmp(&edits.items[i], &base_.items[i], sizeof(ItemRecord)), 0);
    }
  }

  EditBase base_;
};

TEST_F(EditReaderTest, UntouchedExportsChangeNothing) {
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "JSON" : "CSV");
    const Edits edits =
        json ? Read({{"MonsterData.json", RenderMonsterJson(base_.monsters)},
                     {"ItemData.json", RenderItemJson(base_.items)}})
             : Read({{"MonsterData.csv", MonsterCsv()},
                     {"ItemData.csv", ItemCsv()}});
    ExpectUnchanged(edits);
  }
}

TEST_F(EditReaderTest, ARecordIsGivenOnceInAllTheFiles) {
  const std::string csv = MonsterCsv();
  const std::string json = RenderMonsterJson(base_.monsters);
  nlohmann::json edited = nlohmann::json::parse(json);
  edited["monsters"][12]["attack"] = 777;
  // The first error of each: the later row, and the place of the earlier.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string first;
  };
  const Case cases[] = {
      {"the CSV and the JSON export",
       {{"M.csv", csv}, {"M.json", json}},
       "M.json monsters[0] index: 0 が重複しています (M.csv 2行目)"},
      {"an edit in each",
       {{"M.csv", SetCsvCell(csv, 11, "attack", "1000")},
        {"M.json", edited.dump()}},
       "M.json monsters[0] index: 0 が重複しています (M.csv 2行目)"},
      {"one file twice",
       {{"M.csv", csv}, {"M.csv", csv}},
       "M.csv 2行目 index: 0 が重複しています (M.csv 2行目)"},
      {"one row in two files",
       {{"M.csv", csv},
        {"I.csv", ItemCsv()},
        {"one.json", R"({"monsters": [{"index": 159, "attack": 1}]})"}},
       "one.json monsters[0] index: 159 が重複しています (M.csv 161行目)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Edits edits = Read(c.files);
    ASSERT_FALSE(edits.errors.empty());
    EXPECT_EQ(edits.errors[0], c.first);
  }
  // The two tables' indexes are their own.
  ExpectUnchanged(
      Read({{"M.csv", csv}, {"I.json", RenderItemJson(base_.items)}}));
}

TEST_F(EditReaderTest, CsvHeaders) {
  const std::string csv = MonsterCsv();
  const std::string header = csv.substr(0, csv.find("\r\n"));
  const std::string rows = csv.substr(header.size());
  struct Case {
    const char* what;
    std::string header;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      // After the BOM, "index," is the first column.
      {"no index",
       header.substr(0, 3) + header.substr(9),
       {"f.csv: index がありません"}},
      {"a column twice",
       header + ",attack,炎,炎",
       {"f.csv 1行目 attack: 列名が重複しています",
        "f.csv 1行目 炎: 列名が重複しています"}},
      {"other columns twice", header + ",note,note,,", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read({{"f.csv", c.header + rows}}).errors, c.errors);
  }
}

TEST_F(EditReaderTest, EveryAcceptedFormGivesTheSameEdit) {
  const std::string edited = SetCsvCell(MonsterCsv(), 12, "attack", "777");
  const std::string noBom = edited.substr(3);
  std::string lf, cr;
  for (const char c : noBom) {
    if (c != '\r') lf += c;
    if (c != '\n') cr += c;
  }
  // A quoted field of an extra column holds line breaks of each kind.
  std::string quoted;
  for (std::size_t at = 0, row = 0; at < cr.size(); ++row) {
    const std::size_t end = cr.find('\r', at);
    quoted += cr.substr(at, end - at) +
              (row == 0 ? ",note\r" : ",\"a\r\nb\nc\rd,\"\"e\"\r");
    at = end + 1;
  }
  // Columns reversed and only rows 12 and 13 kept.
  std::string reordered;
  {
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;
    while (at < noBom.size()) {
      const std::size_t end = noBom.find("\r\n", at);
      std::vector<std::string> cells;
      std::string line = noBom.substr(at, end - at);
      std::size_t from = 0;
      for (;;) {
        const std::size_t comma = line.find(',', from);
        cells.push_back(line.substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      rows.push_back(cells);
      at = end + 2;
    }
    for (const std::size_t r :
         {std::size_t{0}, std::size_t{13}, std::size_t{14}}) {
      std::string line;
      for (std::size_t c = rows[r].size(); c-- > 0;) {
        line += rows[r][c] + (c ? "," : "");
      }
      reordered += line + ",extra\n";
    }
  }
  nlohmann::json json =
      nlohmann::json::parse(RenderMonsterJson(base_.monsters));
  json["monsters"][12]["attack"] = 777;
  const std::pair<const char*, std::string> forms[] = {
      {"UTF-8 with a BOM", edited},
      {"UTF-8 without a BOM", noBom},
      {"code page 932", test::Cp932(noBom)},
      {"LF", lf},
      {"CR", cr},
      {"CR, quoted line breaks", quoted},
      {"reordered columns, rows left out, an extra column", reordered},
      {"JSON", json.dump(2)},
  };
  for (const auto& [what, bytes] : forms) {
    SCOPED_TRACE(what);
    const Edits edits = Read({{"MonsterData.csv", bytes}});
    EXPECT_EQ(edits.errors, std::vector<std::string>{});
    EXPECT_TRUE(edits.names.empty());
    MonsterRecord wanted = base_.monsters[12];
    wanted.attack = 777;
    EXPECT_EQ(edits.monsters[12].attack, 777);
    EXPECT_EQ(std::memcmp(&edits.monsters[12], &wanted, sizeof wanted), 0);
    EXPECT_EQ(std::memcmp(&edits.monsters[13], &base_.monsters[13],
                          sizeof(MonsterRecord)),
              0);
  }
}

TEST_F(EditReaderTest, ARowIsNamedByTheLineItStartsOn) {
  // The export's lines, each with an extra column; row 12's attack bad.
  std::vector<std::string> lines;
  {
    const std::string csv = SetCsvCell(MonsterCsv(), 12, "attack", "1100");
    for (std::size_t at = 0; at < csv.size();) {
      const std::size_t end = csv.find("\r\n", at);
      lines.push_back(csv.substr(at, end - at));
      at = end + 2;
    }
  }
  const auto join = [&lines](const std::string& headerNote,
                             const std::string& rowNote,
                             const std::string& end) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      out += lines[i] + "," + (i == 0 ? headerNote : rowNote) + end;
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string csv;
    std::size_t line;  // row 12's, as a text editor shows it
  };
  const Case cases[] = {
      {"one line a record", join("note", "", "\r\n"), 14},
      {"a quoted CRLF, LF and CR in every row",
       join("note", "\"a\r\nb\nc\rd\"", "\r\n"), 2 + 12 * 4},
      {"the same, records ending in CR", join("note", "\"a\r\nb\nc\rd\"", "\r"),
       2 + 12 * 4},
      {"a quoted line break in the header", join("\"no\nte\"", "", "\n"), 15},
      {"a blank line after each record", join("note", "", "\n\n"), 1 + 13 * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read({{"f.csv", c.csv}}).errors,
              std::vector<std::string>{"f.csv " + std::to_string(c.line) +
                                       "行目 attack: 1100 は範囲外です "
                                       "(0～1023)"});
  }
}

TEST_F(EditReaderTest, MinusZeroIsZero) {
  ASSERT_NE(base_.monsters[12].attack, 0);
  nlohmann::json json =
      nlohmann::json::parse(RenderMonsterJson(base_.monsters));
  json["monsters"][12].erase("attack");
  std::string jsonText = json.dump();
  const std::string key = "\"index\":12,";
  jsonText.insert(jsonText.find(key) + key.size(), "\"attack\":-0,");
  const std::pair<const char*, std::string> forms[] = {
      {"CSV -0", SetCsvCell(MonsterCsv(), 12, "attack", "-0")},
      {"CSV -00", SetCsvCell(MonsterCsv(), 12, "attack", "-00")},
      {"JSON -0", jsonText},
  };
  for (const auto& [what, bytes] : forms) {
    SCOPED_TRACE(what);
    const Edits edits = Read({{"f", bytes}});
    EXPECT_EQ(edits.errors, std::vector<std::string>{});
    EXPECT_EQ(edits.monsters[12].attack, 0);
  }
}

TEST_F(EditReaderTest, DerivedColumnsEditTheirStoredFields) {
  ItemRecord item = base_.items[5];
  std::string csv = ItemCsv();
  // Each position stands for one class bit. The first two marks set give 1 + 2 = 3, the mask
  // expected below.
  csv = SetCsvCell(csv, 5, "equipClasses", "勇戦・・・・・・・");
  csv = SetCsvCell(csv, 5, "gender", "women");
  const Edits edits = Read({{"ItemData.csv", csv}});
  EXPECT_EQ(edits.errors, std::vector<std::string>{});
  EXPECT_EQ(edits.items[5].equipMask, 3);
  EXPECT_EQ(edits.items[5].genderLimit, 1);
  // equipClasses and useClasses are separate columns; editing the first must leave the mask of the
  // second alone.
  EXPECT_EQ(edits.items[5].useMask, item.useMask);
}

TEST_F(EditReaderTest, EachBadValueHasItsLine) {
  const ItemRecord& item = base_.items[3];
  const std::string sell = std::to_string(item.price * 3 / 4 + 1);
  struct Case {
    const char* what;
    bool items;
    std::size_t row;
    const char* column;
    std::string value;
    std::string line;
  };
  const Case cases[] = {
      {"out of range", false, 11, "attack", "1100",
       "f.csv 13行目 attack: 1100 は範囲外です (0～1023)"},
      {"negative", false, 0, "level", "-1",
       "f.csv 2行目 level: -1 は範囲外です (0～63)"},
      {"not a number", false, 0, "level", "x1",
       "f.csv 2行目 level: x1 は数値ではありません"},
      {"a bad flag", true, 3, "cursed", "2",
       "f.csv 5行目 cursed: 2 は 0 か 1 で指定してください"},
      {"a grade", false, 2, "炎", "4", "f.csv 4行目 炎: 4 は範囲外です (0～3)"},
      {"a derived-only column", true, 3, "sellingPrice", sell,
       "f.csv 5行目 sellingPrice: " + sell +
           " は変更できません (price を変更してください)"},
      {"an unknown class", true, 3, "useClasses", "abc",
       "f.csv 5行目 useClasses: abc は指定できない値です"},
      {"an index out of range", false, 4, "index", "160",
       "f.csv 6行目 index: 160 は範囲外です (0～159)"},
      {"an index twice", false, 4, "index", "3",
       "f.csv 6行目 index: 3 が重複しています (f.csv 5行目)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string csv = SetCsvCell(c.items ? ItemCsv() : MonsterCsv(),
                                       c.row, c.column, c.value);
    EXPECT_EQ(Read({{"f.csv", csv}}).errors, std::vector<std::string>{c.line});
  }
  // A derived column and its stored field both changed, disagreeing.
  std::string csv = SetCsvCell(ItemCsv(), 3, "equipMask", "1");
  csv = SetCsvCell(csv, 3, "equipClasses", "・戦・・・・・・・");
  EXPECT_EQ(
      Read({{"f.csv", csv}}).errors,
      std::vector<std::string>{
          "f.csv 5行目 equipClasses: ・戦・・・・・・・ は equipMask の値 "
          "1 と合いません"});
  // The selling price follows an edited price, or agrees with the base's.
  csv = SetCsvCell(ItemCsv(), 3, "price", "100");
  EXPECT_EQ(Read({{"f.csv", csv}}).errors, std::vector<std::string>{});
  EXPECT_EQ(Read({{"f.csv", SetCsvCell(csv, 3, "sellingPrice", "75")}}).errors,
            std::vector<std::string>{});
  EXPECT_EQ(Read({{"f.csv", SetCsvCell(csv, 3, "sellingPrice", sell)}}).errors,
            std::vector<std::string>{"f.csv 5行目 sellingPrice: " + sell +
                                     " は price の値 100 と合いません"});
  // JSON: a string where a number belongs, a number where a flag does.
  nlohmann::json json = nlohmann::json::parse(RenderItemJson(base_.items));
  json["items"][2]["price"] = "100";
  json["items"][2]["cursed"] = 1;
  EXPECT_EQ(Read({{"I.json", json.dump()}}).errors,
            (std::vector<std::string>{
                "I.json items[2] cursed: 1 は false か true で指定してください",
                "I.json items[2] price: \"100\" は数値ではありません"}));
  EXPECT_EQ(
      Read({{"x.csv", "a,b\r\n1,2\r\n"}}).errors,
      std::vector<std::string>{
          "x.csv: MonsterData・ItemData の CSV または JSON ではありません"});
}

TEST_F(EditReaderTest, JsonNumbersAsWrittenAndDeepNesting) {
  // Row 12's attack, cursed or another member as the file writes them
  // (in place of the export's attack: a key is given once).
  nlohmann::json document =
      nlohmann::json::parse(RenderMonsterJson(base_.monsters));
  document["monsters"][12].erase("attack");
  const std::string json = document.dump();
  const auto withAttack = [&](const std::string& text) {
    std::string edited = json;
    const std::string key = "\"index\":12,";
    edited.insert(edited.find(key) + key.size(), "\"attack\":" + text + ",");
    return edited;
  };
  struct Case {
    const char* what;
    std::string value;  // the attack as written
    std::vector<std::string> errors;
    int attack;  // when no errors
  };
  const std::string place = "f.json monsters[12]";
  const std::string deep = std::string(61, '[') + std::string(61, ']');
  const Case cases[] = {
      {"an exponent", "1e2", {}, 100},
      {"a fraction of zeros", "100.000", {}, 100},
      {"both", "0.125E+3", {}, 125},
      {"minus zero", "-0.0", {}, 0},
      {"a fraction", "1.50", {place + " attack: 1.50 は数値ではありません"}, 0},
      {"negative", "-1e2", {place + " attack: -1e2 は範囲外です (0～1023)"}, 0},
      {"2 to the 64",
       "18446744073709551616",
       {place + " attack: 18446744073709551616 は範囲外です (0～1023)"},
       0},
      {"past a double",
       "1e400",
       {place + " attack: 1e400 は範囲外です (0～1023)"},
       0},
      {"past a double, negative",
       "-1E+400",
       {place + " attack: -1E+400 は範囲外です (0～1023)"},
       0},
      {"a tiny one",
       "1e-400",
       {place + " attack: 1e-400 は数値ではありません"},
       0},
      {"after strings that hold numbers and quotes",
       "1.5,\"note\":\"a\\\"1e5\\\\\",\"x\":\"2.5\"",
       {place + " attack: 1.5 は数値ではありません"},
       0},
      // A value named in an error is shown as written, spaces between its
      // tokens left out: its numbers, its keys' order, its strings' escapes.
      {"numbers in an array",
       "[1.50, -0, 1e400, 2E+1]",
       {place + " attack: [1.50,-0,1e400,2E+1] は数値ではありません"},
       0},
      {"an object",
       "{\"b\": 1.0,\n \"a\": [-0.0]}",
       {place + " attack: {\"b\":1.0,\"a\":[-0.0]} は数値ではありません"},
       0},
      {"a string",
       "[\"\\u0041 \\\" ,\"]",
       {place + " attack: [\"\\u0041 \\\" ,\"] は数値ではありません"},
       0},
      {"as deep as may be",
       deep,
       {place + " attack: " + deep + " は数値ではありません"},
       0},
      {"one deeper",
       "[" + deep + "]",
       {place + " attack: 入れ子が深すぎます (64 段まで)"},
       0},
      {"far deeper",
       std::string(100000, '[') + std::string(100000, ']'),
       {place + " attack: 入れ子が深すぎます (64 段まで)"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Edits edits = Read({{"f.json", withAttack(c.value)}});
    EXPECT_EQ(edits.errors, c.errors);
    if (c.errors.empty()) {
      EXPECT_EQ(edits.monsters[12].attack, c.attack);
    }
  }
  // Elsewhere: a flag, a grade, the list itself nested, a file cut short.
  std::string flag = RenderItemJson(base_.items);
  const std::string cursed = "\"cursed\": ";
  const std::size_t at = flag.find(cursed) + cursed.size();
  flag.replace(at, flag.find_first_of(",\n", at) - at, "1e0");
  std::string grade = json;
  const std::string gradeKey = "\"grade\":";
  grade.replace(grade.find(gradeKey) + gradeKey.size(), 1, "2e999");
  std::string label = json;
  const std::string labelKey = "\"label\":";
  const std::size_t labelAt = label.find(labelKey) + labelKey.size();
  label.replace(labelAt, label.find_first_of(",}", labelAt) - labelAt,
                "[1.50]");
  EXPECT_EQ(
      Read({{"i.json", flag}}).errors,
      std::vector<std::string>{
          "i.json items[0] cursed: 1e0 は false か true で指定してください"});
  EXPECT_EQ(Read({{"f.json", grade}}).errors,
            std::vector<std::string>{
                "f.json monsters[0] 炎: 2e999 は範囲外です (0～3)"});
  EXPECT_EQ(
      Read({{"f.json", label}}).errors,
      std::vector<std::string>{"f.json monsters[0] label: [1.50] "
                               "は変更できません (炎 を変更してください)"});
  EXPECT_EQ(
      Read({{"f.json", "{\"monsters\":" + std::string(100000, '[')}}).errors,
      std::vector<std::string>{
          "f.json monsters[0][0]: 入れ子が深すぎます (64 段まで)"});
  EXPECT_EQ(
      Read({{"f.json", json.substr(0, json.size() / 2)}}).errors,
      std::vector<std::string>{
          "f.json: MonsterData・ItemData の CSV または JSON ではありません"});
}

TEST_F(EditReaderTest, AJsonKeyIsGivenOnce) {
  struct Case {
    const char* what;
    std::string json;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"a record's member",
       R"({"monsters": [{"index": 3, "attack": 10, "attack": 20}]})",
       {"f.json monsters[0] attack: キーが重複しています"}},
      {"the list",
       R"({"monsters": [], "monsters": [{"index": 3, "attack": 20}]})",
       {"f.json monsters: キーが重複しています"}},
      {"three times, and another key twice",
       R"({"monsters": [{"index": 3, "attack": 1, "level": 2, "attack": 1,
                         "level": 2, "attack": 1}]})",
       {"f.json monsters[0] attack: キーが重複しています",
        "f.json monsters[0] level: キーが重複しています"}},
      {"a grade",
       R"({"monsters": [{"index": 3,
           "resistances": [{"grade": 1}, {"grade": 1, "grade": 2}]}]})",
       {"f.json monsters[0] resistances[1] grade: キーが重複しています"}},
      {"a member of an extra one",
       R"({"monsters": [{"index": 3, "note": {"a": 1, "a": 2}}]})",
       {"f.json monsters[0] note a: キーが重複しています"}},
      {"one key in two objects",
       R"({"monsters": [{"index": 3, "attack": 1}, {"index": 4, "attack": 1}],
           "note": {"index": 5}})",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Edits edits = Read({{"f.json", c.json}});
    EXPECT_EQ(edits.errors, c.errors);
    if (!c.errors.empty()) {
      EXPECT_EQ(edits.monsters[3].attack, base_.monsters[3].attack);
    }
  }
}

TEST_F(EditReaderTest, ErrorsStopAtAHundred) {
  std::string csv = MonsterCsv();
  // 64 is one above the highest level, so each of the 150 rows has one error, well past the limit.
  for (std::size_t row = 0; row < 150; ++row) {
    csv = SetCsvCell(csv, row, "level", "64");
  }
  const Edits edits = Read({{"f.csv", csv}});
  // The error lines up to the limit, then one closing line saying that the rest are left out.
  ASSERT_EQ(edits.errors.size(), MaxEditErrors + 1);
  EXPECT_EQ(edits.errors.back(),
            "エラーが 100 件を超えたため、以降は省略しました");
}

}  // namespace
}  // namespace zt8
