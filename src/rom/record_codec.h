// Decoding and encoding a record's bytes through its field table: the one
// reader and the one writer of every stored field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "model/fields.h"
#include "rom/bits.h"

namespace zt8 {

// True when the stored fields of `table` lie within `size` bytes and no two
// share a bit.
template <typename Record, std::size_t N>
constexpr bool FieldsFit(const std::array<Field<Record>, N>& table,
                         std::size_t size) {
  std::array<bool, 8 * 64> used{};
  if (size > 64) return false;
  for (const Field<Record>& field : table) {
    if (!field.Stored()) continue;
    if (field.bitWidth > 32 || field.bitOffset + field.bitWidth > 8 * size ||
        field.max > fields::Widest(field.bitWidth) || field.min > field.max) {
      return false;
    }
    for (unsigned bit = field.bitOffset; bit < field.bitOffset + field.bitWidth;
         ++bit) {
      if (used[bit]) return false;
      used[bit] = true;
    }
  }
  return true;
}

// Sets every stored field of `record` from `bytes`; derived values and the
// names are left alone. The table is known when compiled and the loop
// unrolled, so each field's reader and setter compile to a few instructions
// instead of a call through the table (a full run decodes ~11,000 fields).
template <const auto& Table>
void DecodeFields(std::span<const std::uint8_t> bytes, auto& record) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          constexpr auto& field = Table[I];
          if constexpr (field.Stored()) {
            field.set(record, ReadBits(bytes, field.bitOffset, field.bitWidth));
          }
        }(),
        ...);
  }
  (std::make_index_sequence<Table.size()>{});
}

// True when every stored field of `record` is within its range.
template <typename Record, std::size_t N>
bool FieldsInRange(const std::array<Field<Record>, N>& table,
                   const Record& record) {
  for (const Field<Record>& field : table) {
    if (!field.Stored()) continue;
    const std::uint32_t value = field.get(record);
    if (value < field.min || value > field.max) return false;
  }
  return true;
}

// Writes every stored field of `record` into `bytes`, changing only the
// fields' own bits: every bit no field reads stays as it was. False, with
// `bytes` unchanged, when a value is out of its field's range.
template <typename Record, std::size_t N>
bool EncodeFields(const std::array<Field<Record>, N>& table,
                  const Record& record, std::span<std::uint8_t> bytes) {
  if (!FieldsInRange(table, record)) return false;
  for (const Field<Record>& field : table) {
    if (field.Stored()) {
      WriteBits(bytes, field.bitOffset, field.bitWidth, field.get(record));
    }
  }
  return true;
}

}  // namespace zt8
