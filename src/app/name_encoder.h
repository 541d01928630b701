// Encoding edited names back into the codes of the game's character table,
// in place: a renamed string keeps its number of codes, so that the table
// keeps its length and every other string its place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/edit_reader.h"
#include "rom/rom_edit.h"

namespace zt8 {

// What stops a name from being encoded.
enum class NameProblem {
  None,
  NoCode,      // a character the table has no code for (`character`)
  Terminator,  // "[AC]", which would end the string early
};

struct EncodedName {
  NameProblem problem = NameProblem::None;
  std::vector<std::uint8_t> codes;
  std::string character;  // the character with no code, UTF-8
};

// Encodes a name text (UTF-8) as the reports show it: "[XX]" is code XX,
// "－－－" the empty string when the string replaced is empty. Where a
// character has several codes, the code of `baseCodes` at the same place is
// kept when it is that character, else the lowest code is taken.
EncodedName EncodeName(std::string_view text,
                       std::span<const std::uint8_t> baseCodes);

// New codes for one string of the table.
struct StringEdit {
  std::uint16_t nameId;
  std::vector<std::uint8_t> codes;
};

// Encodes the renamed strings of `edits` against the image's strings at
// `places`, whose bytes `table` holds from FixedStringTableOffset on. Adds an
// error for a name with a character that has no code or
// "[AC]", one of another length than the string it replaces, one the
// reports cut (its full text is not in the export), and a name stated for a
// renamed string that differs from its new name.
std::vector<StringEdit> EncodeNames(std::span<const std::uint8_t> table,
                                    const std::vector<StringPlace>& places,
                                    Edits& edits);

}  // namespace zt8
