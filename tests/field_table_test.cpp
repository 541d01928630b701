// The field tables' decoder and encoder are exact inverses, on random
// records: decoding then encoding gives the same bytes; encoding random
// in-range values then decoding gives those values; and no bit that no
// field reads is ever changed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "model/fields.h"
#include "rom/item_record.h"
#include "rom/monster_record.h"

namespace zt8 {
namespace {

// The fixture is empty because it only carries the type parameter. Each typed test runs once for
// every entry of Kinds.
template <typename T>
class FieldTableTest : public ::testing::Test {};

// Puts the record type, size, table and conversion functions under common names, so one test body
// serves both kinds. The spans have a fixed size, so an array of another length does not compile.
struct MonsterKind {
  using Record = MonsterRecord;
  static constexpr std::size_t Size = MonsterRecordSize;
  static constexpr const auto& Table = MonsterFields;
  static void Unpack(std::span<const std::uint8_t, Size> b, Record& r) {
    UnpackMonsterRecord(b, r);
  }
  static bool Pack(const Record& r, std::span<std::uint8_t, Size> b) {
    return PackMonsterRecord(r, b);
  }
};
// Must offer the same member names and argument order as MonsterKind, since the typed tests call
// either one through TypeParam.
struct ItemKind {
  using Record = ItemRecord;
  static constexpr std::size_t Size = ItemRecordSize;
  static constexpr const auto& Table = ItemFields;
  static void Unpack(std::span<const std::uint8_t, Size> b, Record& r) {
    UnpackItemRecord(b, r);
  }
  static bool Pack(const Record& r, std::span<std::uint8_t, Size> b) {
    return PackItemRecord(r, b);
  }
};
using Kinds = ::testing::Types<MonsterKind, ItemKind>;
TYPED_TEST_SUITE(FieldTableTest, Kinds);

// The bits of a record that some stored field reads, as a byte mask.
template <typename Record, std::size_t Size, std::size_t N>
std::array<std::uint8_t, Size> OwnedBits(
    const std::array<Field<Record>, N>& table) {
  std::array<std::uint8_t, Size> owned{};
  for (const Field<Record>& field : table) {
    for (unsigned bit = field.bitOffset; bit < field.bitOffset + field.bitWidth;
         ++bit) {
      // Bits count from the lowest bit of byte 0, so bit 10 is mask 0x04 in byte 1. Going bit by
      // bit also handles fields that cross a byte border.
      owned[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
  }
  return owned;
}

// The generator is passed by reference, so each call continues its sequence and gives new bytes.
template <std::size_t Size>
std::array<std::uint8_t, Size> RandomBytes(std::mt19937& random) {
  std::array<std::uint8_t, Size> bytes{};
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

TYPED_TEST(FieldTableTest, DecodeThenEncodeGivesTheSameBytes) {
  using Record = typename TypeParam::Record;
  constexpr std::size_t Size = TypeParam::Size;
  using K = TypeParam;
  // A fixed seed repeats the same bytes on every run, so a failing round can be reproduced.
  std::mt19937 random(20261223);
  for (int round = 0; round < 2000; ++round) {
    const auto bytes = RandomBytes<Size>(random);
    Record record{};
    K::Unpack(bytes, record);
    // Encoding starts from a copy because Pack leaves bits outside the fields alone; from zeros
    // those bits would differ. An encoder that wrote nothing would pass here, but not in the next
    // test.
    auto encoded = bytes;
    ASSERT_TRUE(K::Pack(record, encoded));
    ASSERT_EQ(encoded, bytes) << "round " << round;
  }
}

TYPED_TEST(FieldTableTest, EncodeThenDecodeGivesTheValuesAndKeepsOtherBits) {
  using Record = typename TypeParam::Record;
  constexpr std::size_t Size = TypeParam::Size;
  using K = TypeParam;
  const auto owned = OwnedBits<Record, Size>(K::Table);
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    Record record{};
    for (const auto& field : K::Table) {
      if (!field.Stored()) continue;
      // Both ends of the range can be drawn, so every value fits its field and Pack has to
      // succeed.
      std::uniform_int_distribution<std::uint32_t> value(field.min, field.max);
      field.set(record, value(random));
    }
    const auto before = RandomBytes<Size>(random);
    auto bytes = before;
    ASSERT_TRUE(K::Pack(record, bytes));
    for (std::size_t i = 0; i < Size; ++i) {
      // The inverted mask keeps just the bits outside the fields. They started out random, so both
      // clearing and setting one would show.
      ASSERT_EQ(bytes[i] & ~owned[i], before[i] & ~owned[i])
          << "byte " << i << " changed outside the fields";
    }
    Record decoded{};
    K::Unpack(bytes, decoded);
    for (const auto& field : K::Table) {
      if (field.Stored()) {
        ASSERT_EQ(field.get(decoded), field.get(record)) << field.key;
      }
    }
  }
}

TYPED_TEST(FieldTableTest, AValueThatDoesNotFitIsRefusedAndNothingWritten) {
  using Record = typename TypeParam::Record;
  constexpr std::size_t Size = TypeParam::Size;
  using K = TypeParam;
  std::mt19937 random(11);
  for (const auto& field : K::Table) {
    // For this maximum, max + 1 would wrap to 0, which is no longer a value too large for the
    // field.
    if (!field.Stored() || field.max == 0xFFFFFFFFu) continue;
    const auto before = RandomBytes<Size>(random);
    Record record{};
    // Filling the record from bytes gives the other fields values that fit, so the one changed
    // next is the only cause for a refusal.
    K::Unpack(before, record);
    field.set(record, field.max + 1);
    // An 8-bit member given 256 reads back as 0, so it cannot hold a value too large for an 8-bit
    // field and there is nothing to refuse.
    if (field.get(record) != field.max + 1) continue;  // the member is no wider
    auto bytes = before;
    EXPECT_FALSE(K::Pack(record, bytes)) << field.key;
    EXPECT_EQ(bytes, before) << field.key;
  }
}

// Every field a record holds is read from the bytes: a stored field per
// member value, so that a member the table forgets shows as a zero here.
TEST(FieldTable, EveryStoredBitPatternReachesTheRecord) {
  std::array<std::uint8_t, MonsterRecordSize> ones{};
  ones.fill(0xFF);
  MonsterRecord monster{};
  UnpackMonsterRecord(ones, monster);
  for (const auto& field : MonsterFields) {
    if (field.Stored()) {
      EXPECT_EQ(field.get(monster), field.max) << field.key;
    }
  }
  // The arrays are checked directly because the loop sees only what the table lists. All bits set
  // give 511 for a 9-bit action and 3 for a 2-bit grade; a forgotten element would still be 0.
  for (const std::uint16_t action : monster.actions) EXPECT_EQ(action, 511);
  for (const std::uint8_t grade : monster.resistances) EXPECT_EQ(grade, 3);
  std::array<std::uint8_t, ItemRecordSize> itemOnes{};
  itemOnes.fill(0xFF);
  ItemRecord item{};
  UnpackItemRecord(itemOnes, item);
  EXPECT_EQ(item.price, 0xFFFFFFu);
  EXPECT_EQ(item.equipMask, 0x1FF);
  EXPECT_EQ(item.useMask, 0x1FF);
}

}  // namespace
}  // namespace zt8
