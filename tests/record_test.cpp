// Unpacking monster and item records from their bytes, and reading them from
// a ROM: the same tests over both kinds of record (each kind's cases in its
// table below), then what only one kind has.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "field_coverage.h"
#include "platform/native_file_system.h"
#include "rom/item_record.h"
#include "rom/monster_record.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

using sample::CoversStoredFields;
using sample::RomBuilder;
using sample::RomLayout;

// Bytes of a record to set (byte, value), and the fields that are not zero
// afterwards as Describe gives them.
struct BitCase {
  // Pairs are byte offset within the record and the value stored there. They are laid over an
  // all-zero record, so bytes not listed stay 0 and an empty set tests the all-zero record.
  std::vector<std::pair<std::size_t, std::uint8_t>> set;
  // Compared as a whole string, so a bit that also leaks into a second field fails the case just
  // as a wrong value does. An empty string means that the bits set belong to no field.
  std::string expected;
};

// The fields that are not zero, in the record's order ("price=100 ...").
std::string DescribeFields(
    const std::vector<std::pair<std::string, unsigned>>& fields) {
  std::string text;
  for (const auto& [name, value] : fields) {
    // Zero fields are dropped to keep the expected texts short. A field missing from the text is
    // thus a statement that it was 0.
    if (value == 0) continue;
    // The space goes before each entry but the first, so the text has no trailing space that the
    // expected strings would have to repeat.
    if (!text.empty()) text += ' ';
    text.append(name).append("=").append(std::to_string(value));
  }
  return text;
}

// A record of the ROM as one of the two kinds: its layout, its reader and
// its cases.
struct MonsterKind {
  using Record = MonsterRecord;
  using Bytes = std::array<std::uint8_t, MonsterRecordSize>;
  // Becomes the suffix of the typed suites' names through KindNames.
  static constexpr const char* Name = "Monster";
  // An offset into the ROM proper. In a headered file the copier header comes before it, which
  // ReadRecordTest::PositionOf adds.
  static constexpr std::uint32_t TableOffset = MonsterTableOffset;
  // The error expected when reading the record's bytes fails. It differs between the kinds, unlike
  // the seek error, which they share.
  static constexpr RomError ReadFailed = RomError::MonsterReadFailed;

  // Forwarders under one name for both kinds, so that the typed tests can call TypeParam's
  // function without knowing which record they have.
  static void Unpack(const Bytes& bytes, Record& r) {
    UnpackMonsterRecord(bytes, r);
  }
  static RomError Read(RomImage& rom, Record& r, std::uint8_t i) {
    return ReadMonsterRecord(rom, r, i);
  }
  // Goes the opposite way to Unpack. The random round trip relies on the two agreeing on every
  // field that Describe prints.
  static Bytes Pack(const Record& r) { return sample::PackMonsterRecord(r); }

  // The stored fields Describe names and Random sets (actions[k] is
  // "action<k+1>", actionAnims[k] "animation<k+1>", resistances[k] the
  // k-th resistance's key): both must be taught a field the table gains.
  static constexpr auto DescribedKeys = std::to_array<std::string_view>({
      "nameId",
      "level",
      "experience",
      "gold",
      "attack",
      "defense",
      "agility",
      "maxHp",
      "maxMp",
      "action1",
      "action2",
      "action3",
      "action4",
      "action5",
      "action6",
      "action7",
      "action8",
      "animation1",
      "animation2",
      "animation3",
      "animation4",
      "animation5",
      "animation6",
      "animation7",
      "animation8",
      "intelligence",
      "pattern",
      "evasion",
      "dropRate",
      "actionCount",
      "naturalRecovery",
      "focusAttack",
      "dropItemId",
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
      "maxAppearance",
  });
  static_assert(
      CoversStoredFields(MonsterFields, DescribedKeys),
      "Describe and Random cover every stored field of MonsterFields");
  static std::string Describe(const Record& r) {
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
    return DescribeFields(fields);
  }

  static const std::vector<BitCase>& BitCases() {
    // Built on the first call and kept, so the returned reference stays valid. Fields that cross
    // bytes take their low bits from the lower byte. For attack, bits 2-7 of byte 6 give 63 and
    // bits 0-3 of byte 7 give 15 * 64 = 960, together 1023. Action 6 starts at bit 54, which is
    // bit 6 of byte 20: 0xC0 there gives 3, and 0x7F in byte 21 gives 127 * 4 = 508. The value
    // 0xE4 holds the bit pairs 0, 1, 2, 3 from the low end, so each grade shows its position and
    // the first, being 0, is not printed.
    static const std::vector<BitCase> cases = {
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
         "actionAnims[4]=5 actionAnims[5]=6 actionAnims[6]=7 "
         "actionAnims[7]=8"},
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
        // Bytes 30-33: fourteen two-bit resistance grades from bit 4 of
        // byte 30.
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
    return cases;
  }

  // Every field at its largest value.
  static constexpr const char* AllBitsSet =
      "nameId=65535 level=63 experience=65535 gold=1023 attack=1023 "
      "defense=1023 agility=255 maxHp=65535 maxMp=255 actions[0]=511 "
      "actions[1]=511 actions[2]=511 actions[3]=511 actions[4]=511 "
      "actions[5]=511 actions[6]=511 actions[7]=511 actionAnims[0]=15 "
      "actionAnims[1]=15 actionAnims[2]=15 actionAnims[3]=15 "
      "actionAnims[4]=15 actionAnims[5]=15 actionAnims[6]=15 "
      "actionAnims[7]=15 intelligence=3 pattern=3 evasion=7 dropRate=7 "
      "actionCount=3 naturalRecovery=3 focusAttack=3 dropItemId=255 "
      "resistances[0]=3 resistances[1]=3 resistances[2]=3 resistances[3]=3 "
      "resistances[4]=3 resistances[5]=3 resistances[6]=3 resistances[7]=3 "
      "resistances[8]=3 resistances[9]=3 resistances[10]=3 "
      "resistances[11]=3 resistances[12]=3 resistances[13]=3 "
      "paletteNumber=1023 graphicNumber=255 maxAppearance=15";

  // Every field somewhere in its range.
  static constexpr unsigned RandomSeed = 5;
  // Draws come from the caller's generator in the order of the statements, so moving a line
  // changes the records that a given seed produces.
  static Record Random(std::mt19937& random) {
    // Gives 0 to n - 1. The bounds used are 2 to the power of the field's width in bits, so the
    // largest value can occur and none is too wide to survive packing: attack has ten bits, hence
    // 1024.
    auto below = [&](unsigned n) { return random() % n; };
    // Zeroed first, since the fields that are not part of the packed bytes, such as the index and
    // the name, are not set below.
    MonsterRecord m{};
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
    // One action and its animation are drawn per round: nine bits, so below 512, and four bits, so
    // below 16.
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
    return m;
  }

  // The first and the last record, as read from the image: monster 0 is
  // "ア" at level 1, monster 159 "サンプル" at level 59 who drops item 200.
  struct Placed {
    std::uint8_t index;
    Bytes bytes;
    const char* fields;
    const char* name;
  };
  // Bytes 0-1 hold 2, the third string of the fixture's table; byte 2 is the level.
  static constexpr Placed First = {0, {0x02, 0, 1}, "nameId=2 level=1", "ア"};
  // The nameId is 0 and so is not described, yet it still names the table's first string. Byte 2
  // is the level 59 and byte 12 the dropped item.
  static constexpr Placed Last = {159,
                                  {0, 0, 59, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200},
                                  "level=59 dropItemId=200",
                                  "サンプル"};
  // A record between the two placed ones, which the empty-name test points at string 1.
  static constexpr std::uint8_t EmptyNamed = 40;
};

struct ItemKind {
  using Record = ItemRecord;
  using Bytes = std::array<std::uint8_t, ItemRecordSize>;
  static constexpr const char* Name = "Item";
  static constexpr std::uint32_t TableOffset = ItemTableOffset;
  static constexpr RomError ReadFailed = RomError::ItemReadFailed;

  static void Unpack(const Bytes& bytes, Record& r) {
    UnpackItemRecord(bytes, r);
  }
  static RomError Read(RomImage& rom, Record& r, std::uint8_t i) {
    return ReadItemRecord(rom, r, i);
  }
  static Bytes Pack(const Record& r) { return sample::PackItemRecord(r); }

  // The stored fields Describe names and Random sets: both must be taught
  // a field the table gains.
  static constexpr auto DescribedKeys = std::to_array<std::string_view>({
      "nameId",
      "category",
      "statType",
      "statValue",
      "equipMask",
      "reusable",
      "sellable",
      "valuable",
      "cursed",
      "genderLimit",
      "sortable",
      "eventItem",
      "price",
      "useMask",
  });
  static_assert(CoversStoredFields(ItemFields, DescribedKeys),
                "Describe and Random cover every stored field of ItemFields");
  static std::string Describe(const Record& r) {
    return DescribeFields({
        {"nameId", r.nameId},
        {"category", r.category},
        {"statType", r.statType},
        {"statValue", r.statValue},
        {"equipMask", r.equipMask},
        {"reusable", r.reusable},
        {"sellable", r.sellable},
        {"valuable", r.valuable},
        {"cursed", r.cursed},
        {"genderLimit", r.genderLimit},
        {"sortable", r.sortable},
        {"eventItem", r.eventItem},
        {"price", r.price},
        {"useMask", r.useMask},
    });
  }

  static const std::vector<BitCase>& BitCases() {
    // Byte 7 is shared: bit 0 is the ninth bit of equipMask and so counts 256, bits 1-4 are flags,
    // bits 5-6 are genderLimit (0x60 gives 3) and bit 7 is sortable. The price is three bytes, low
    // byte first, so 1 in byte 12 counts 65536. Byte 8, the low seven bits of byte 9 and what
    // follows bit 0 of byte 14 must change no field.
    static const std::vector<BitCase> cases = {
        {{}, ""},
        {{{0, 0x34}, {1, 0x12}}, "nameId=4660"},
        {{{2, 0xFF}}, "category=255"},
        {{{3, 0x07}}, "statType=7"},
        {{{4, 0x01}, {5, 0x80}}, "statValue=32769"},
        {{{6, 0xFF}}, "equipMask=255"},
        {{{7, 0x01}}, "equipMask=256"},
        {{{7, 0x02}}, "reusable=1"},
        {{{7, 0x04}}, "sellable=1"},
        {{{7, 0x08}}, "valuable=1"},
        {{{7, 0x10}}, "cursed=1"},
        {{{7, 0x20}}, "genderLimit=1"},
        {{{7, 0x40}}, "genderLimit=2"},
        {{{7, 0x60}}, "genderLimit=3"},
        {{{7, 0x80}}, "sortable=1"},
        {{{8, 0xFF}}, ""},
        {{{9, 0x7F}}, ""},
        {{{9, 0x80}}, "eventItem=1"},
        {{{10, 0x64}}, "price=100"},
        {{{11, 0x01}}, "price=256"},
        {{{12, 0x01}}, "price=65536"},
        {{{10, 0xFF}, {11, 0xFF}, {12, 0xFF}}, "price=16777215"},
        {{{13, 0xFF}}, "useMask=255"},
        {{{14, 0x01}}, "useMask=256"},
        {{{14, 0xFE}, {15, 0xFF}, {16, 0xFF}, {17, 0xFF}, {18, 0xFF}}, ""},
    };
    return cases;
  }

  // The two masks stop at 511 because they have nine bits, and the price at 16777215 because it
  // has 24. Set bits that belong to no field must leave no trace here.
  static constexpr const char* AllBitsSet =
      "nameId=65535 category=255 statType=255 statValue=65535 "
      "equipMask=511 reusable=1 sellable=1 valuable=1 cursed=1 "
      "genderLimit=3 sortable=1 eventItem=1 price=16777215 useMask=511";

  static constexpr unsigned RandomSeed = 3;
  // Bounds follow the packed widths, as for monsters: 2 for a flag, 4 for genderLimit, 512 for the
  // nine-bit masks.
  static Record Random(std::mt19937& random) {
    auto below = [&](unsigned n) { return random() % n; };
    ItemRecord item{};
    item.nameId = static_cast<std::uint16_t>(below(65536));
    item.category = static_cast<std::uint8_t>(below(256));
    item.statType = static_cast<std::uint8_t>(below(256));
    item.statValue = static_cast<std::uint16_t>(below(65536));
    item.equipMask = static_cast<std::uint16_t>(below(512));
    item.reusable = static_cast<std::uint8_t>(below(2));
    item.sellable = static_cast<std::uint8_t>(below(2));
    item.valuable = static_cast<std::uint8_t>(below(2));
    item.cursed = static_cast<std::uint8_t>(below(2));
    item.genderLimit = static_cast<std::uint8_t>(below(4));
    item.sortable = static_cast<std::uint8_t>(below(2));
    item.eventItem = static_cast<std::uint8_t>(below(2));
    // The price fills three bytes, so the bound is 2 to the 24th, 16777216.
    item.price = below(1u << 24);
    item.useMask = static_cast<std::uint16_t>(below(512));
    return item;
  }

  // Record 0 names "ア" at price 1, record 228 "サンプル" at price 228.
  struct Placed {
    std::uint8_t index;
    Bytes bytes;
    const char* fields;
    const char* name;
  };
  // The nameId 2 selects the third string; byte 10 is the low byte of the price.
  static constexpr Placed First = {
      0, {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "nameId=2 price=1", "ア"};
  // Only the price is set. The nameId stays 0, which is the first string, and does not show in the
  // description.
  static constexpr Placed Last = {
      228, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 228}, "price=228", "サンプル"};
  // Any record that neither First nor Last uses would do; its nameId is set to the empty string.
  static constexpr std::uint8_t EmptyNamed = 7;
};

using Kinds = ::testing::Types<MonsterKind, ItemKind>;
// GoogleTest calls GetName for each type of a typed suite, so results read
// UnpackRecordTest/Monster instead of UnpackRecordTest/0.
struct KindNames {
  template <typename Kind>
  static std::string GetName(int) {
    return Kind::Name;
  }
};

// Kind has to be given in the call, since it cannot be deduced from a type nested in it.
template <typename Kind>
std::string Unpacked(const typename Kind::Bytes& bytes) {
  // Zeroed, so that a field which unpacking failed to write shows as 0 and not as leftover memory.
  typename Kind::Record record{};
  Kind::Unpack(bytes, record);
  return Kind::Describe(record);
}

// Holds no state: the typed tests only need a fixture template to hang on, and all they use comes
// from TypeParam.
template <typename Kind>
class UnpackRecordTest : public ::testing::Test {};
TYPED_TEST_SUITE(UnpackRecordTest, Kinds, KindNames);

TYPED_TEST(UnpackRecordTest, EachByteAndBitLandsInItsField) {
  for (const BitCase& c : TypeParam::BitCases()) {
    // A fresh zeroed record for each case, so that bits of one case cannot show up in the next.
    typename TypeParam::Bytes bytes{};
    // Lists the bytes set, in decimal, for the failure message; the case with nothing set leaves
    // it empty.
    std::string trace;
    for (const auto& [at, value] : c.set) {
      bytes[at] = value;
      trace.append(std::to_string(at))
          .append("=")
          .append(std::to_string(value))
          .append(" ");
    }
    EXPECT_EQ(Unpacked<TypeParam>(bytes), c.expected) << "bytes " << trace;
  }
}

TYPED_TEST(UnpackRecordTest, AllBitsSetGiveEveryFieldItsLargestValue) {
  typename TypeParam::Bytes bytes;
  // The array was declared without a value, so it must be filled before it is read.
  bytes.fill(0xFF);
  EXPECT_EQ(Unpacked<TypeParam>(bytes), TypeParam::AllBitsSet);
}

// The sample ROM's packing is the inverse of the unpacking.
TYPED_TEST(UnpackRecordTest, PackedRandomRecordsUnpackToThemselves) {
  // A fixed seed, and the standard fixes this generator's sequence, so a failure comes back with
  // the same record on the next run.
  std::mt19937 random(TypeParam::RandomSeed);
  for (int round = 0; round < 500; ++round) {
    const typename TypeParam::Record record = TypeParam::Random(random);
    // Comparing descriptions limits the check to fields that are in the packed bytes, and a
    // mismatch shows the fields by name.
    EXPECT_EQ(Unpacked<TypeParam>(TypeParam::Pack(record)),
              TypeParam::Describe(record));
  }
}

// Bit p of the 72 bits in bytes 14-22 is bit p % 9 of action p / 9.
TEST(UnpackMonsterRecordTest, EachActionBitOnItsOwn) {
  // Walks over all eight actions of nine bits. For p = 17 the bit is bit 1 of byte 16, and the
  // text expected is "actions[1]=256": 17 / 9 is action 1, and 17 % 9 is its top bit, 8.
  for (unsigned p = 0; p < 72; ++p) {
    MonsterKind::Bytes bytes{};
    // The % binds tighter than the shift, so this is 1 shifted by p % 8.
    bytes[14 + p / 8] = static_cast<std::uint8_t>(1u << p % 8);
    std::string expected = "actions[";
    expected.append(std::to_string(p / 9))
        .append("]=")
        .append(std::to_string(1u << p % 9));
    EXPECT_EQ(Unpacked<MonsterKind>(bytes), expected) << "bit " << p;
  }
}

// Records read through a headered ROM image in memory whose string table
// holds "サンプル", an empty string and "ア".
template <typename Kind>
class ReadRecordTest : public ::testing::Test {
 protected:
  using Bytes = typename Kind::Bytes;

  // A string's position in this list is the nameId that selects it: 0 is "サンプル", 1 the empty one,
  // 2 "ア". The records placed by the tests rely on this order.
  ReadRecordTest() {
    builder.PutStrings({{0x4D, 0x70, 0xF9, 0x6B}, {}, {0x43}});
  }
  // The file position of record i (past the header, not a ROM offset).
  static std::size_t PositionOf(unsigned i) {
    // The size of the byte array is the record size, so record i starts i whole records into the
    // table.
    return CopierHeaderSize + Kind::TableOffset + sizeof(Bytes) * i;
  }
  // Writes into the builder's image, so it has to come before the Open whose reads are meant to
  // find the record.
  void PutRecord(unsigned i, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(),
              builder.bytes().begin() + PositionOf(i));
  }
  // Attaches the builder's current bytes. A test may call it again to go on with other faults or
  // with records added since.
  void Open(FileFaults faults = {}) {
    test::AttachImage(rom, files, builder.bytes(), builder.headerOffset(),
                      faults);
  }
  bool Read(std::uint8_t i) {
    // Cleared before each read, so that nothing left by an earlier read can satisfy a check.
    record = typename Kind::Record{};
    // The error is kept beside the yes-or-no result, so that a test can also ask which failure it
    // was.
    error = Kind::Read(rom, record, i);
    return error == RomError::None;
  }

  RomBuilder builder{RomLayout::Headered4MiB};
  MemoryFileSystem files;  // before `rom`, whose file is one of them
  RomImage rom;
  RomError error = RomError::None;
  typename Kind::Record record{};
};
TYPED_TEST_SUITE(ReadRecordTest, Kinds, KindNames);

TYPED_TEST(ReadRecordTest, HeaderedImageReadsFirstAndLastRecordPastTheHeader) {
  // Both records are in place before the image is opened, and both are then read through that one
  // image. The second read therefore also shows that the first left nothing behind that disturbs
  // it.
  for (const auto& placed : {TypeParam::First, TypeParam::Last}) {
    this->PutRecord(placed.index, placed.bytes);
  }
  this->Open();
  for (const auto& placed : {TypeParam::First, TypeParam::Last}) {
    // Made an int because an 8-bit index would be printed as a character.
    SCOPED_TRACE(int{placed.index});
    // Stops the test here on failure, as the checks below would only report on a cleared or
    // half-filled record.
    ASSERT_TRUE(this->Read(placed.index));
    EXPECT_EQ(this->record.index, placed.index);
    EXPECT_EQ(TypeParam::Describe(this->record), placed.fields);
    // The name is a character array ending in a zero byte. Making it a string compares the text
    // and not the addresses.
    EXPECT_EQ(std::string(this->record.name.data()), test::Cp932(placed.name));
    // The branch depends on the type parameter and is dropped for items, so ItemRecord need not
    // have a dropItemName for this to compile.
    if constexpr (std::is_same_v<TypeParam, MonsterKind>) {
      // The drop item's name is the monster report's to fill.
      EXPECT_EQ(this->record.dropItemName[0], '\0');
    }
  }
}

TYPED_TEST(ReadRecordTest, EmptyNameIsStoredAsThreeDashes) {
  // Byte 0 alone gives nameId 1, the empty string of the fixture's table.
  this->PutRecord(TypeParam::EmptyNamed, {0x01});
  this->Open();
  ASSERT_TRUE(this->Read(TypeParam::EmptyNamed));
  EXPECT_EQ(std::string(this->record.name.data()), test::Cp932("－－－"));
}

TYPED_TEST(ReadRecordTest, FailuresAreToldApart) {
  // A failed read must give the kind's own error, while the failed seek below gives one that both
  // kinds share. Record 3 was never placed; its contents do not matter, because the read never
  // gets that far.
  this->Open({.failRead = 0});
  EXPECT_FALSE(this->Read(3));
  EXPECT_EQ(this->error, TypeParam::ReadFailed);

  this->Open({.failSeek = 0});
  EXPECT_FALSE(this->Read(3));
  EXPECT_EQ(this->error, RomError::PositioningFailed);

  // A name that does not exist: the lookup's failure.
  this->PutRecord(9, {0xBF, 0x03});  // string 959
  // Opened again without faults, so the record itself can be read. Its nameId is 0x03BF = 959, and
  // the table has only three strings, so what must come back is the lookup's error and not
  // ReadFailed.
  this->Open();
  EXPECT_FALSE(this->Read(9));
  EXPECT_EQ(this->error, RomError::NoSuchFixedString);
}

using ReadItemRecordTest = ReadRecordTest<ItemKind>;

TEST_F(ReadItemRecordTest, NumbersPastTheLastItemAreReadLikeAnyOther) {
  // 255 is the largest index an 8-bit parameter can carry, past item 228, the last one. Byte 2 is
  // the category, 4, and byte 10 the price, 0x55 = 85.
  PutRecord(255, {0x02, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0x55, 0, 0});
  Open();
  ASSERT_TRUE(Read(255));
  EXPECT_EQ(record.index, 255);
  EXPECT_EQ(ItemKind::Describe(record), "nameId=2 category=4 price=85");
  EXPECT_EQ(std::string(record.name.data()), test::Cp932("ア"));
}

TEST(ReadItemRecordFileTest, ReadsFromARealFile) {
  test::ScratchDir dir;
  // This layout has no copier header, so ROM offsets are file positions and the copy below adds
  // only the table offset.
  RomBuilder builder(RomLayout::Plain4MiB);
  builder.PutStrings({{0x4D, 0x70, 0xF9, 0x6B}});
  // The nameId is 0, the only string put in. Bytes 4-5 give 0x1234 = 4660. Byte 6 is 3 and bit 0
  // of byte 7 adds 256, so equipMask is 259. The rest of 0xC1 is bit 6, which makes genderLimit 2,
  // and bit 7, sortable. The 0x80 in byte 9 is eventItem, and 0x10 in byte 10 is the price, 16.
  const ItemKind::Bytes bytes = {0,    0,    2, 5,    0x34, 0x12,
                                 0x03, 0xC1, 0, 0x80, 0x10};
  std::copy(bytes.begin(), bytes.end(),
            builder.bytes().begin() + ItemTableOffset + ItemRecordSize * 100);
  const std::string path = dir / "rom.smc";
  // The image is complete only now: strings and record must be in the builder before its bytes go
  // to disk.
  test::WriteBytes(path, builder.bytes());

  // Declared before the image, so that it is destroyed after the image that holds a file opened
  // through it.
  NativeFileSystem disk;
  RomImage rom;
  ASSERT_EQ(rom.Open(disk.OpenExclusive(path)), RomError::None);
  ItemRecord record{};
  ASSERT_EQ(ReadItemRecord(rom, record, 100), RomError::None);
  EXPECT_EQ(record.index, 100);
  EXPECT_EQ(ItemKind::Describe(record),
            "category=2 statType=5 statValue=4660 equipMask=259 genderLimit=2 "
            "sortable=1 eventItem=1 price=16");
  EXPECT_EQ(std::string(record.name.data()), test::Cp932("サンプル"));
}

}  // namespace
}  // namespace zt8
