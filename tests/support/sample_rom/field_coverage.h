// The records' hand-written test oracles (the record describers, the random
// record makers, the sample builder's packers) set and read each field by
// their own code, never through the field tables of model/fields.h, so that
// they check the code that does go through them. Each lists beside its code
// the keys of the stored fields it covers, and checks that list against the
// table when it is compiled: a stored field added to a table breaks the
// build there until the oracle is taught it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "model/fields.h"

namespace zt8::sample {

// Called by CoversStoredFields only where the check fails: no constant
// expression calls them, so the compiler refuses the check and names the
// fault.
inline void AStoredFieldOfTheTableIsMissingFromTheOracle() {}
inline void AKeyOfTheOracleIsNoStoredFieldOfTheTable() {}

// True when `keys` are the keys of the stored fields of `table`, each once,
// in any order; refused by the compiler otherwise.
template <typename Record, std::size_t N, std::size_t K>
consteval bool CoversStoredFields(const std::array<Field<Record>, N>& table,
                                  const std::array<std::string_view, K>& keys) {
  std::size_t stored = 0;
  for (const Field<Record>& field : table) {
    if (!field.Stored()) continue;
    ++stored;
    std::size_t listed = 0;
    for (const std::string_view key : keys) listed += key == field.key;
    if (listed != 1) AStoredFieldOfTheTableIsMissingFromTheOracle();
  }
  for (const std::string_view key : keys) {
    const std::size_t at = FieldIndex(table, key);
    if (at == N || !table[at].Stored()) {
      AKeyOfTheOracleIsNoStoredFieldOfTheTable();
    }
  }
  return stored == K;
}

}  // namespace zt8::sample
