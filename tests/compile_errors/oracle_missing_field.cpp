// The item table grown by one stored field, checked against the keys the
// item oracles cover today (tests/record_test.cpp, the sample builder): the
// check refuses it, as it refuses the real table once it grows.
#include <array>
#include <cstddef>
#include <string_view>

#include "field_coverage.h"

namespace {

using zt8::Field;
using zt8::ItemFields;
using zt8::ItemRecord;

constexpr auto kGrown = [] {
  std::array<Field<ItemRecord>, ItemFields.size() + 1> grown{};
  for (std::size_t i = 0; i < ItemFields.size(); ++i) grown[i] = ItemFields[i];
  // Bits 120-127, which no field names.
  grown.back() = zt8::fields::Stored<&ItemRecord::price>(
      "newField", "", zt8::FieldKind::Number, 120, 8);
  return grown;
}();

constexpr auto kCovered = std::to_array<std::string_view>({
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
static_assert(zt8::sample::CoversStoredFields(ItemFields, kCovered));
static_assert(zt8::sample::CoversStoredFields(kGrown, kCovered));

}  // namespace
