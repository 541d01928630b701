// The CSV, JSON and HTML exports on hand-built records: every field, every
// flag, the cases without a label, quoting and escaping, and agreement with
// the text report's own texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "report/csv_report.h"
#include "report/export_fields.h"
#include "report/html_report.h"
#include "report/item_report.h"
#include "report/json_report.h"
#include "report/monster_report.h"
#include "report/utf8.h"

namespace zt8 {
namespace {

using Json = nlohmann::ordered_json;

// Builds a record name from Shift-JIS bytes. At most size() - 1 bytes are copied and copy() adds
// no terminator, so the zero after the text comes from the zero-filled array. A longer text is cut
// without an error, even between the two bytes of a character.
Name NameOf(std::string_view sjis) {
  Name name{};
  sjis.copy(name.data(), name.size() - 1);
  return name;
}

// No code of the character table gives a comma, a quote or a markup
// character; hand-built records can hold them all the same.
constexpr std::string_view AwkwardName = "a\"b,c<d>&'e";

// The scalar values all differ from one another, so an export that swaps two fields gives a
// visible mismatch. The expected JSON, CSV and HTML texts further down repeat these numbers and
// must change along with them.
MonsterRecord SampleMonster() {
  MonsterRecord m{};
  m.index = 7;
  m.nameId = 300;
  // Names are stored as Shift-JIS and the exports are read as UTF-8, so this one name covers both
  // two-byte characters and plain ASCII. The '[' also ends the last hex escape, which would
  // otherwise take in hex digits that follow it.
  m.name = NameOf("\x83\x58\x83\x89\x83\x43\x83\x80[7A]");  // スライム[7A]
  m.level = 12;
  m.experience = 65535;
  m.gold = 1234;
  m.maxAppearance = 4;
  m.attack = 501;
  m.defense = 502;
  m.agility = 203;
  m.maxHp = 60000;
  m.maxMp = 255;
  m.intelligence = 9;
  m.pattern = 10;
  m.evasion = 11;
  m.actionCount = 2;
  m.naturalRecovery = 13;
  m.focusAttack = 1;
  m.dropItemId = 200;
  m.dropItemName = NameOf("\x81\x7C\x81\x7C\x81\x7C");  // －－－
  m.dropRate = 64;
  // The grades run 0, 1, 2, 3 and start again, so each grade occurs and neighbours differ. The
  // last of the fourteen, r = 13, gets 13 % 4 = 1.
  for (std::size_t r = 0; r < ResistanceCount; ++r) {
    m.resistances[r] = static_cast<std::uint8_t>(r % 4);
  }
  m.paletteNumber = 700;
  m.graphicNumber = 77;
  // Action k is 100 + k and its animation k + 1, so the pairs run from 100/1 to 107/8. A swapped
  // pair or a shift by one entry cannot give the same output.
  for (std::size_t k = 0; k < ActionCount; ++k) {
    m.actions[k] = static_cast<std::uint16_t>(100 + k);
    m.actionAnims[k] = static_cast<std::uint8_t>(k + 1);
  }
  return m;
}

// A weapon with every tag but the gender ones (genderLimit 1: women only).
ItemRecord SampleItem() {
  // reusable, sellable and sortable stay zero from the initialiser. The text report shows a tag
  // for each of these when it is clear, while valuable, cursed and eventItem show theirs when set.
  ItemRecord i{};
  i.index = 5;
  i.nameId = 42;
  // The second byte of the first character is 0x5C, an ASCII backslash. Escaping the raw bytes
  // before turning them into UTF-8 would therefore damage this name.
  i.name = NameOf("\x83\x5C\x81\x5B\x83\x68");  // ソード
  i.category = 0;
  i.statType = 1;
  i.statValue = 12;
  // 0x1E3 is 483 and has bits 0, 1, 5, 6, 7 and 8 set. With bit 0 as the first class this reads
  // 勇戦・・・賢商遊盗, with a gap for bits 2 to 4.
  i.equipMask = 0x1E3;
  i.useMask = 0x101;
  i.genderLimit = 1;
  i.valuable = 1;
  i.cursed = 1;
  i.eventItem = 1;
  // The largest 24-bit price, 16777215. The tests expect a selling price of 12582911 for it, which
  // is three quarters rounded down.
  i.price = 0xFFFFFF;
  return i;
}

// The keys come back in document order only because Json is ordered_json. The plain nlohmann::json
// type sorts its keys, and the order checks would then say nothing about the export.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Splits CSV text that holds no quoted line breaks into rows of fields.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
  // A small state machine: `quoted` tells whether a comma or CRLF is field text or a separator.
  // Each separator moves the collected field into the row, and CRLF moves the row into the result
  // as well.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote, so this test has to come before the
      // one for the closing quote. The written field "a""b" is read as a"b.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      // A moved-from string holds an unspecified value, so it is cleared before the next field is
      // collected in it.
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else {
      field += c;
    }
  }
  // A row is stored only when its CRLF is met, so text after the last one is not in the result.
  // This check makes such a loss fail the test instead of passing unseen.
  EXPECT_TRUE(row.empty() && field.empty()) << "text after the last CRLF";
  return rows;
}

// Gives the text report's entry in UTF-8, so that it can be searched with the literals of this
// file and with strings taken from the exports. A search in the raw Shift-JIS could also match the
// second byte of a character as if it were ASCII.
std::string Utf8Entry(const ItemRecord& item) {
  std::string entry;
  WriteItemEntry(item, entry);
  return ShiftJisToUtf8(entry);
}

std::string Utf8Entry(const MonsterRecord& monster) {
  std::string entry;
  WriteMonsterEntry(monster, entry);
  return ShiftJisToUtf8(entry);
}

// Parses the rendered text and compares it in three ways: the list of keys, the values against a
// literal document, and the resistance labels against the text report.
TEST(JsonExportTest, MonsterObjectHoldsEveryFieldInOrder) {
  const MonsterRecord monster = SampleMonster();
  const std::string text = RenderMonsterJson({&monster, 1});
  const Json document = Json::parse(text);
  // Both assertions must hold before the record is reached, because operator[] on a const document
  // does not create a missing key and reading one is undefined. ASSERT ends the test there, where
  // EXPECT would go on.
  ASSERT_EQ(Keys(document), std::vector<std::string>{"monsters"});
  ASSERT_EQ(document["monsters"].size(), 1u);
  const Json& m = document["monsters"][0];
  EXPECT_EQ(
      Keys(m),
      (std::vector<std::string>{
          "index",           "nameId",      "name",          "level",
          "experience",      "gold",        "maxAppearance", "attack",
          "defense",         "agility",     "maxHp",         "maxMp",
          "intelligence",    "pattern",     "evasion",       "actionCount",
          "naturalRecovery", "focusAttack", "dropItemId",    "dropItemName",
          "dropRate",        "resistances", "paletteNumber", "graphicNumber",
          "actions"}));
  // The expected document goes through the same parser, so the comparison covers value types as
  // well as values: 7 and "7" are not equal. Each resistance carries its label and each action its
  // animation, where the record itself keeps plain parallel arrays.
  const Json expected = Json::parse(R"({
    "index": 7, "nameId": 300, "name": "スライム[7A]", "level": 12,
    "experience": 65535, "gold": 1234, "maxAppearance": 4, "attack": 501,
    "defense": 502, "agility": 203, "maxHp": 60000, "maxMp": 255,
    "intelligence": 9, "pattern": 10, "evasion": 11, "actionCount": 2,
    "naturalRecovery": 13, "focusAttack": 1, "dropItemId": 200,
    "dropItemName": "－－－", "dropRate": 64,
    "resistances": [
      {"label": "炎", "grade": 0}, {"label": "氷", "grade": 1},
      {"label": "バ", "grade": 2}, {"label": "デ", "grade": 3},
      {"label": "死", "grade": 0}, {"label": "砕", "grade": 1},
      {"label": "眠", "grade": 2}, {"label": "封", "grade": 3},
      {"label": "減", "grade": 0}, {"label": "幻", "grade": 1},
      {"label": "吸", "grade": 2}, {"label": "乱", "grade": 3},
      {"label": "遅", "grade": 0}, {"label": "光", "grade": 1}],
    "paletteNumber": 700, "graphicNumber": 77,
    "actions": [
      {"action": 100, "animation": 1}, {"action": 101, "animation": 2},
      {"action": 102, "animation": 3}, {"action": 103, "animation": 4},
      {"action": 104, "animation": 5}, {"action": 105, "animation": 6},
      {"action": 106, "animation": 7}, {"action": 107, "animation": 8}]
  })");
  EXPECT_EQ(m, expected);
  // The resistance labels are those of the text report, in its order.
  const std::string entry = Utf8Entry(monster);
  // Each search starts at the place of the previous match, so labels that are all present but in
  // another order still fail. Once one is missing, `at` is npos and the searches after it fail
  // too.
  std::size_t at = 0;
  for (const Json& resistance : m["resistances"]) {
    at = entry.find(resistance["label"].get<std::string>() + ":", at);
    EXPECT_NE(at, std::string::npos) << resistance;
  }
}

TEST(JsonExportTest, ItemObjectHoldsEveryFieldInOrder) {
  const ItemRecord item = SampleItem();
  const Json document = Json::parse(RenderItemJson({&item, 1}));
  ASSERT_EQ(Keys(document), std::vector<std::string>{"items"});
  const Json& i = document["items"][0];
  EXPECT_EQ(
      Keys(i),
      (std::vector<std::string>{
          "index",    "nameId",      "name",      "category",  "categoryLabel",
          "statType", "statLabel",   "statValue", "equipMask", "equipClasses",
          "useMask",  "useClasses",  "reusable",  "sellable",  "valuable",
          "cursed",   "genderLimit", "gender",    "sortable",  "eventItem",
          "price",    "sellingPrice"}));
  // The masks appear twice, as a number and as the labels of the set bits: 257 has bits 0 and 8,
  // hence 勇 and 盗. Flags become true or false, while genderLimit keeps its number beside the word.
  const Json expected = Json::parse(R"({
    "index": 5, "nameId": 42, "name": "ソード", "category": 0,
    "categoryLabel": "武器", "statType": 1, "statLabel": "攻撃力",
    "statValue": 12, "equipMask": 483,
    "equipClasses": ["勇", "戦", "賢", "商", "遊", "盗"],
    "useMask": 257, "useClasses": ["勇", "盗"],
    "reusable": false, "sellable": false, "valuable": true, "cursed": true,
    "genderLimit": 1, "gender": "women", "sortable": false,
    "eventItem": true, "price": 16777215, "sellingPrice": 12582911
  })");
  EXPECT_EQ(i, expected);
}

// The labels, flags and gender words of every value a field can take, read
// against the text report of the same item where it shows them.
TEST(JsonExportTest, LabelsFlagsAndGenderOfEveryValue) {
  std::vector<ItemRecord> items;
  // The values 0 to 7 go past the known labels on purpose of coverage: categories 5 to 7 and stat
  // types 0 and 7 have none. genderLimit runs through 0 to 3 twice.
  for (unsigned v = 0; v < 8; ++v) {
    ItemRecord i{};
    i.index = static_cast<std::uint8_t>(v);
    i.category = static_cast<std::uint8_t>(v);
    i.statType = static_cast<std::uint8_t>(v);
    i.statValue = 3;
    i.genderLimit = static_cast<std::uint8_t>(v % 4);
    // The two groups of flags always have opposite values. For v = 3 the first three are 1 and the
    // others 0, so a flag exported from a member of the other group is noticed.
    i.reusable = i.sellable = i.sortable = v % 2;
    i.valuable = i.cursed = i.eventItem = 1 - v % 2;
    items.push_back(i);
  }
  // `list` is a copy of the array. A reference would be left dangling, since the parsed document
  // is a temporary that ends with this statement.
  const Json list = Json::parse(RenderItemJson(items))["items"];
  ASSERT_EQ(list.size(), items.size());
  // The elements are Json values so that nullptr can stand for JSON null. A missing label must be
  // null itself; an empty string would not compare equal.
  const std::vector<Json> categoryLabels = {
      "武器", "鎧", "盾", "兜", "装飾品", nullptr, nullptr, nullptr};
  const std::vector<Json> statLabels = {nullptr, "攻撃力", "すばやさ", "守備力",
                                        "賢さ",  "運",     "体力",     nullptr};
  // Limit 3 gives the same word as limit 0.
  const char* genders[] = {"men", "women", "any", "men"};
  for (unsigned v = 0; v < items.size(); ++v) {
    SCOPED_TRACE(v);
    const Json& i = list[v];
    EXPECT_EQ(i["categoryLabel"], categoryLabels[v]);
    EXPECT_EQ(i["statLabel"], statLabels[v]);
    EXPECT_EQ(i["gender"], genders[v % 4]);
    const bool on = v % 2 == 1;
    EXPECT_EQ(i["reusable"], on);
    EXPECT_EQ(i["sellable"], on);
    EXPECT_EQ(i["sortable"], on);
    EXPECT_EQ(i["valuable"], !on);
    EXPECT_EQ(i["cursed"], !on);
    EXPECT_EQ(i["eventItem"], !on);
    // The mask was left at zero, and a mask without classes must give an empty array, not null.
    EXPECT_EQ(i["equipClasses"], Json::array());
    const std::string entry = Utf8Entry(items[v]);
    // The text report is compared only for categories 0 to 4, which have a label. For v = 1 the
    // line sought is "鎧 攻撃力:+3"; for v = 0 it stops after "武器 ", as stat type 0 has no label to
    // add.
    if (!i["categoryLabel"].is_null()) {
      std::string line = "\n";  // built by appending: GCC 12 warns on a+b+c
      line += i["categoryLabel"].get<std::string>();
      line += ' ';
      if (!i["statLabel"].is_null()) {
        line += i["statLabel"].get<std::string>();
        line += ":+3";
      }
      EXPECT_NE(entry.find(line), std::string::npos) << line;
    }
    // The tags of the text report are the flags and the gender.
    EXPECT_EQ(entry.find("(消耗品)") != std::string::npos, !on);
    // Both this tag and the one before it appear for even v, though their flags are opposite
    // there: the first needs reusable clear, this one needs valuable set.
    EXPECT_EQ(entry.find("(貴重品)") != std::string::npos, !on);
    EXPECT_EQ(entry.find("(女性専用)") != std::string::npos, v % 4 == 1);
    // Limits 0 and 3 both give the men's tag. With limit 2 neither gender tag may appear.
    EXPECT_EQ(entry.find("(男性専用)") != std::string::npos,
              v % 4 == 0 || v % 4 == 3);
  }
}

TEST(JsonExportTest, PrettyPrintedWithTwoSpacesAndAFinalNewline) {
  const ItemRecord item = SampleItem();
  const std::string text = RenderItemJson({&item, 1});
  // The 39 bytes cover one line of each nesting level, with indents of 0, 2, 4 and 6 spaces. The
  // length must match the literal exactly, so it changes when the literal does.
  EXPECT_EQ(text.substr(0, 39),
            "{\n  \"items\": [\n    {\n      \"index\": 5,\n");
  EXPECT_EQ(text.substr(text.size() - 12), "    }\n  ]\n}\n");
  // An empty list stays on one line as [], with no line break between the brackets.
  EXPECT_EQ(RenderMonsterJson({}), "{\n  \"monsters\": []\n}\n");
  // Quotes and backslashes of a name are escaped; the rest is kept.
  ItemRecord awkward = SampleItem();
  // The name is 12 bytes long with the added backslash and has to fit in Name with its terminator.
  // NameOf would cut a longer one and the text sought below would not be found.
  awkward.name = NameOf(std::string(AwkwardName) + "\\");
  EXPECT_NE(RenderItemJson({&awkward, 1}).find(R"("name": "a\"b,c<d>&'e\\",)"),
            std::string::npos);
}

// The layout is the one nlohmann/json gives a parsed copy of the document
// (indent 2, its escapes), byte for byte: for every value kind, empty and
// full class lists, names with quotes, backslashes and control bytes.
TEST(JsonExportTest, SameBytesAsAnIndependentSerializer) {
  std::vector<ItemRecord> items;
  for (const std::string_view name :
       {std::string_view("\x83\x58[7A]"), std::string_view("a\"b\\c"),
        std::string_view("\x01\x08\t\n\x0C\r\x1F\x7F"), std::string_view("")}) {
    ItemRecord item = SampleItem();
    item.index = static_cast<std::uint8_t>(items.size());
    item.name = NameOf(name);
    // The multiplication comes first, so the four items get the masks 0, 0x0AB, 0x156 and 0x001.
    // The remainder keeps them within nine bits.
    item.equipMask = static_cast<std::uint16_t>(items.size() * 0x0AB % 0x200);
    item.useMask = items.empty() ? 0 : 0x1FF;
    // The categories are 0, 3, 6 and 9, so the last two items bring null labels into the
    // comparison.
    item.category = static_cast<std::uint8_t>(items.size() * 3);
    items.push_back(item);
  }
  const std::string itemText = RenderItemJson(items);
  // The expectation is made from the rendered text itself, so this proves layout and escapes but
  // not values; a wrong number would pass here. dump() adds no final newline, which is why one is
  // appended.
  EXPECT_EQ(itemText, Json::parse(itemText).dump(2) + "\n");
  const MonsterRecord monster = SampleMonster();
  const std::string monsterText = RenderMonsterJson({&monster, 1});
  EXPECT_EQ(monsterText, Json::parse(monsterText).dump(2) + "\n");
}

TEST(CsvExportTest, MonsterRowsFlattenResistancesAndActions) {
  // The second record is all zeros and shows that empty content still fills a complete row.
  const std::vector<MonsterRecord> monsters = {SampleMonster(),
                                               MonsterRecord{}};
  const std::string text = RenderMonsterCsv(monsters);
  // The file starts with the UTF-8 byte order mark. It is cut off before parsing, or it would
  // become part of the first header field and "index" would not match.
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  const auto rows = ParseCsv(std::string_view(text).substr(3));
  ASSERT_EQ(rows.size(), 3u);
  // Each resistance has a column named by its label, and the action columns count from 1, so
  // action1 holds actions[0]. That makes 21 + 14 + 2 + 16 = 53 columns.
  const std::vector<std::string> header = {"index",
                                           "nameId",
                                           "name",
                                           "level",
                                           "experience",
                                           "gold",
                                           "maxAppearance",
                                           "attack",
                                           "defense",
                                           "agility",
                                           "maxHp",
                                           "maxMp",
                                           "intelligence",
                                           "pattern",
                                           "evasion",
                                           "actionCount",
                                           "naturalRecovery",
                                           "focusAttack",
                                           "dropItemId",
                                           "dropItemName",
                                           "dropRate",
                                           "炎",
                                           "氷",
                                           "バ",
                                           "デ",
                                           "死",
                                           "砕",
                                           "眠",
                                           "封",
                                           "減",
                                           "幻",
                                           "吸",
                                           "乱",
                                           "遅",
                                           "光",
                                           "paletteNumber",
                                           "graphicNumber",
                                           "action1",
                                           "animation1",
                                           "action2",
                                           "animation2",
                                           "action3",
                                           "animation3",
                                           "action4",
                                           "animation4",
                                           "action5",
                                           "animation5",
                                           "action6",
                                           "animation6",
                                           "action7",
                                           "animation7",
                                           "action8",
                                           "animation8"};
  EXPECT_EQ(rows[0], header);
  const std::vector<std::string> first = {"7",   "300",    "スライム[7A]",
                                          "12",  "65535",  "1234",
                                          "4",   "501",    "502",
                                          "203", "60000",  "255",
                                          "9",   "10",     "11",
                                          "2",   "13",     "1",
                                          "200", "－－－", "64",
                                          "0",   "1",      "2",
                                          "3",   "0",      "1",
                                          "2",   "3",      "0",
                                          "1",   "2",      "3",
                                          "0",   "1",      "700",
                                          "77",  "100",    "1",
                                          "101", "2",      "102",
                                          "3",   "103",    "4",
                                          "104", "5",      "105",
                                          "6",   "106",    "7",
                                          "107", "8"};
  EXPECT_EQ(rows[1], first);
  // The same number of fields as the header means that empty values keep their commas and no later
  // column moves left.
  EXPECT_EQ(rows[2].size(), header.size());
  EXPECT_EQ(rows[2][2], "");  // a zero-filled record has an empty name
}

TEST(CsvExportTest, ItemRowsWithMaskTextFlagsAndEmptyLabels) {
  ItemRecord none{};  // no equipment, no ability, every negative tag
  none.index = 9;
  // Category 5 and stat type 7 have no label, so their label columns must be empty while the
  // number columns still show 5 and 7.
  none.category = 5;
  none.statType = 7;
  none.genderLimit = 2;
  none.reusable = none.sellable = none.sortable = 1;
  ItemRecord awkward = SampleItem();
  awkward.name = NameOf(AwkwardName);
  const std::vector<ItemRecord> items = {SampleItem(), none, awkward};
  const std::string text = RenderItemCsv(items);
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  // Only a field with a comma, quote, CR or LF is quoted.
  EXPECT_NE(text.find("\r\n5,42,\"a\"\"b,c<d>&'e\",0,"), std::string::npos);
  const auto rows = ParseCsv(std::string_view(text).substr(3));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(
      rows[0],
      (std::vector<std::string>{
          "index",    "nameId",      "name",      "category",  "categoryLabel",
          "statType", "statLabel",   "statValue", "equipMask", "equipClasses",
          "useMask",  "useClasses",  "reusable",  "sellable",  "valuable",
          "cursed",   "genderLimit", "gender",    "sortable",  "eventItem",
          "price",    "sellingPrice"}));
  // CSV writes flags as 0 and 1, not as words, and a class mask as nine fixed positions with ・ for
  // a clear bit. Mask 257 gives the first and last class with seven dots between them.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"5",        "42",
                                               "ソード",   "0",
                                               "武器",     "1",
                                               "攻撃力",   "12",
                                               "483",      "勇戦・・・賢商遊盗",
                                               "257",      "勇・・・・・・・盗",
                                               "0",        "0",
                                               "1",        "1",
                                               "1",        "women",
                                               "0",        "1",
                                               "16777215", "12582911"}));
  // A zero mask is still written as nine dots. Only the name and the two missing labels are empty
  // fields.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"9", "0",
                                               "",  "5",
                                               "",  "7",
                                               "",  "0",
                                               "0", "・・・・・・・・・",
                                               "0", "・・・・・・・・・",
                                               "1", "1",
                                               "0", "0",
                                               "2", "any",
                                               "1", "0",
                                               "0", "0"}));
  EXPECT_EQ(rows[3][2], AwkwardName);
  // The mask texts are the text report's.
  EXPECT_NE(Utf8Entry(items[0]).find("装備可能: " + rows[1][9] + "\n"),
            std::string::npos);
  EXPECT_NE(Utf8Entry(items[0]).find("使用可能: " + rows[1][11] + "\n"),
            std::string::npos);
}

TEST(CsvExportTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
  // A lone CR or LF forces quotes just as a comma does, and a quote inside a field is doubled. The
  // apostrophe and the markup characters have no meaning in CSV and stay unquoted.
  const struct {
    std::string_view field;
    std::string_view written;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"スライム", "スライム"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"'<&>'", "'<&>'"},
  };
  for (const auto& c : cases) {
    std::string line;
    // The function appends to what the line already holds, so each case starts with a new empty
    // string.
    exports::AppendCsvField(line, c.field);
    EXPECT_EQ(line, c.written) << c.field;
  }
}

TEST(HtmlExportTest, EscapesEveryMarkupCharacter) {
  // An ampersand has to be escaped before, or in the same pass as, the other characters. Escaping
  // it afterwards would turn &lt; into &amp;lt;.
  EXPECT_EQ(exports::EscapeHtml(R"(<a href="x">&'</a>)"),
            "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
  EXPECT_EQ(exports::EscapeHtml("スライム[7A]"), "スライム[7A]");
  MonsterRecord monster = SampleMonster();
  monster.name = NameOf(AwkwardName);
  monster.dropItemName = NameOf("</td><script>");
  ItemRecord item = SampleItem();
  // This name already contains what looks like an entity. It must be escaped again to &amp;amp; so
  // that the page shows the name's own characters.
  item.name = NameOf("<b>&amp;");
  const std::string html = RenderHtmlReport({&monster, 1}, {&item, 1});
  EXPECT_NE(html.find(">a&quot;b,c&lt;d&gt;&amp;&#39;e</td>"),
            std::string::npos);
  // Left unescaped, this drop item name would close its cell early and open a script element.
  EXPECT_NE(html.find("<td>&lt;/td&gt;&lt;script&gt;</td>"), std::string::npos);
  EXPECT_NE(html.find(">&lt;b&gt;&amp;amp;</td>"), std::string::npos);
  // This looks through the whole page, so it also fails if the page's own markup comes to use a
  // bare <b> tag.
  EXPECT_EQ(html.find("<b>"), std::string::npos);
}

// Counts matches that do not overlap, as each search starts behind the previous match. `part` must
// not be empty: an empty one would match at the same place again and the loop would not end.
std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The header count is 45 for monsters, eight fewer than the 53 CSV columns, because an action and
// its animation share a cell. The 10 for items is fixed too, so a new column means a new number
// here.
TEST(HtmlExportTest, SelfContainedPageWithBothTables) {
  const std::vector<MonsterRecord> monsters(3, SampleMonster());
  const std::vector<ItemRecord> items(5, SampleItem());
  const std::string html = RenderHtmlReport(monsters, items);
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("name=\"viewport\""), std::string::npos);
  EXPECT_NE(html.find("<table class=\"data\" id=\"monsters\">"),
            std::string::npos);
  EXPECT_NE(html.find("<table class=\"data\" id=\"items\">"),
            std::string::npos);
  EXPECT_NE(html.find("<label for=\"monsters-filter\">"), std::string::npos);
  EXPECT_NE(html.find("<label for=\"items-filter\">"), std::string::npos);
  // Nothing is fetched: no address, no file, no outside script or style.
  for (const char* outside : {"http:", "https:", "file:", "src=", "<link",
                              "url(", "@import", "fetch(", "XMLHttpRequest"}) {
    // The search covers styles, scripts and comments of the page as well as its tags. Even an
    // address that is not loaded, such as an XML namespace, would fail it.
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  // A header cell per field, a row per record.
  EXPECT_EQ(Count(html, "<th scope=\"col\""), 45u + 10u);
  // One header row for each table and one row per record: 2 + 3 + 5 = 10. Only a bare <tr> is
  // counted, so a row tag with attributes would be missed.
  EXPECT_EQ(Count(html, "<tr>"), 2u + monsters.size() + items.size());
  EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
}

TEST(HtmlExportTest, NumberCellShowsTheNumberAsPrintfsHexadecimal) {
  // The index is set as an 8-bit value, so 256 items cover all of its values.
  std::vector<ItemRecord> items(256, SampleItem());
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].index = static_cast<std::uint8_t>(i);
  }
  const std::string html = RenderHtmlReport({}, items);
  for (unsigned i = 0; i < items.size(); ++i) {
    char cell[64];
    // data-v holds the plain decimal number, and the shown text is padded to three capital
    // hexadecimal digits: 10 gives 0x00A and 255 gives 0x0FF.
    std::snprintf(cell, sizeof cell,
                  "<td class=\"n\" data-v=\"%u\">0x%03X</td>", i, i);
    EXPECT_NE(html.find(cell), std::string::npos) << cell;
  }
}

// The cells show the text report's own texts: marks, ability, class masks,
// tags, names, prices.
TEST(HtmlExportTest, CellsShowTheTextReportsTexts) {
  const MonsterRecord monster = SampleMonster();
  ItemRecord women = SampleItem();
  ItemRecord men{};
  men.category = 4;
  men.statType = 0;
  men.genderLimit = 3;
  // With these three set and the other flags clear, the gender tag is the only one left, so the
  // whole tag line can be compared.
  men.reusable = men.sellable = men.sortable = 1;
  men.price = 10;
  const std::vector<ItemRecord> items = {women, men};
  const std::string html = RenderHtmlReport({&monster, 1}, items);
  const std::string monsterEntry = Utf8Entry(monster);
  for (const char* mark : {"×", "△", "○", "◎"}) {
    // The mark is first looked for in the text report, which ties the list in this loop to that
    // report and not just to the page.
    EXPECT_NE(monsterEntry.find(mark), std::string::npos);
    // The tag end before the mark and the closing tag after it make the mark the whole content of
    // a cell, so one in a heading or a sentence does not count.
    EXPECT_NE(html.find(std::string("\">") + mark + "</td>"), std::string::npos)
        << mark;
  }
  // Grade 3 is checked in full: its class, its sort of plain number in data-v and its mark must
  // agree in one cell.
  EXPECT_NE(html.find("<td class=\"r g3\" data-v=\"3\">◎</td>"),
            std::string::npos);
  EXPECT_NE(html.find(">スライム[7A]</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>－－－</td>"), std::string::npos);
  EXPECT_NE(html.find(">0x007</td>"), std::string::npos);
  EXPECT_NE(html.find(">107 <small>ani:8</small></td>"), std::string::npos);

  const std::string womenEntry = Utf8Entry(women);
  // The order of the tags is part of the check, and they follow each other without a separator.
  // The line breaks in the search below make them a complete line of the text report.
  const std::string tags =
      "(女性専用)(消耗品)(売却不可)(貴重品)(呪い)(道具整理非対象)"
      "(イベントアイテム)";
  EXPECT_NE(womenEntry.find("\n" + tags + "\n"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"tags\">" + tags + "</td>"),
            std::string::npos);
  EXPECT_NE(womenEntry.find("武器 攻撃力:+12\n"), std::string::npos);
  // The four cells are sought as one string, which fixes their order and leaves no room for
  // another column between them.
  EXPECT_NE(html.find("<td>武器</td><td>攻撃力:+12</td>"
                      "<td>勇戦・・・賢商遊盗</td><td>勇・・・・・・・盗</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<td class=\"n\">16777215</td>"
                      "<td class=\"n\">12582911</td>"),
            std::string::npos);

  const std::string menEntry = Utf8Entry(men);
  // Stat type 0 has no label, so both outputs show this phrase in place of a label and a value.
  EXPECT_NE(menEntry.find("装飾品 (上昇能力値なし)\n"), std::string::npos);
  EXPECT_NE(menEntry.find("\n(男性専用)\n"), std::string::npos);
  EXPECT_NE(html.find("<td>装飾品</td><td>(上昇能力値なし)</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<td class=\"tags\">(男性専用)</td>"), std::string::npos);
  // Three quarters of 10 is 7.5, and the selling price is expected as 7, so the fraction is
  // dropped.
  EXPECT_NE(html.find("<td class=\"n\">10</td><td class=\"n\">7</td>"),
            std::string::npos);
}

}  // namespace
}  // namespace zt8
