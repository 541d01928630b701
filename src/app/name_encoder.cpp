#include "app/name_encoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "app/patch_messages.h"
#include "model/records.h"
#include "report/utf8.h"
#include "report/utf8_decode.h"
#include "rom/char_table.h"
#include "rom/fixed_strings.h"
#include "rom/rom_image.h"

namespace zt8 {
namespace {

// Stands for no codes when the replaced string is empty too; against a string that has codes, the
// dashes are looked up as ordinary characters.
constexpr std::string_view EmptyNameText = "－－－";

// Each code's text in UTF-8, made once from the character table.
const std::array<std::string, 256>& CodeTexts() {
  static const std::array<std::string, 256> texts = [] {
    std::array<std::string, 256> made;
    for (unsigned code = 0; code < 256; ++code) {
      // The character table decodes to Shift-JIS while edited names are UTF-8, so each text is
      // converted before names are compared with it.
      made[code] = ShiftJisToUtf8(DecodeChar(static_cast<std::uint8_t>(code)));
    }
    return made;
  }();
  return texts;
}

// Takes both letter cases, so [ac] is refused just like [AC]; -1 marks a character that is no hex
// digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The number of bytes the codes decode to in Shift-JIS.
std::size_t DecodedSize(std::span<const std::uint8_t> codes) {
  std::size_t size = 0;
  for (const std::uint8_t code : codes) size += DecodeChar(code).size();
  return size;
}

}  // namespace

EncodedName EncodeName(std::string_view text,
                       std::span<const std::uint8_t> baseCodes) {
  EncodedName encoded;
  if (text == EmptyNameText && baseCodes.empty()) return encoded;
  const std::array<std::string, 256>& texts = CodeTexts();
  std::size_t at = 0;
  while (at < text.size()) {
    // The size test must precede the read of the closing bracket. Text that only resembles an
    // escape, such as [G0], falls through and its bracket is looked up as a character.
    if (text[at] == '[' && at + 3 < text.size() && text[at + 3] == ']' &&
        HexDigit(text[at + 1]) >= 0 && HexDigit(text[at + 2]) >= 0) {
      // [1F] gives 1 * 16 + 15 = 31: four bytes of text, one code.
      const auto code = static_cast<std::uint8_t>(HexDigit(text[at + 1]) * 16 +
                                                  HexDigit(text[at + 2]));
      if (code == StringTerminator) {
        encoded.problem = NameProblem::Terminator;
        return encoded;
      }
      encoded.codes.push_back(code);
      at += 4;
      continue;
    }
    // One character; a byte that begins none stands alone, and no code's
    // text matches it.
    std::size_t next = at;
    char32_t codePoint = 0;
    if (!DecodeUtf8(text, next, codePoint)) next = at + 1;
    const std::string_view character = text.substr(at, next - at);
    at = next;
    // Counted in codes, not bytes, to line up with baseCodes: after [1F] and one character the
    // position is 2.
    const std::size_t position = encoded.codes.size();
    int chosen = -1;
    if (position < baseCodes.size() &&
        texts[baseCodes[position]] == character) {
      chosen = baseCodes[position];
    } else {
      for (unsigned code = 0; code < 256 && chosen < 0; ++code) {
        if (code != StringTerminator && texts[code] == character) {
          chosen = static_cast<int>(code);
        }
      }
    }
    if (chosen < 0) {
      encoded.problem = NameProblem::NoCode;
      encoded.character = std::string(character);
      return encoded;
    }
    encoded.codes.push_back(static_cast<std::uint8_t>(chosen));
  }
  return encoded;
}

std::vector<StringEdit> EncodeNames(std::span<const std::uint8_t> table,
                                    const std::vector<StringPlace>& places,
                                    Edits& edits) {
  // The first new name of each renamed string.
  std::map<std::uint16_t, const NameEdit*> renamed;
  for (const NameEdit& name : edits.names)
    renamed.try_emplace(name.nameId, &name);

  std::vector<StringEdit> strings;
  std::vector<std::uint16_t> cut;  // strings that cannot be renamed at all
  for (const auto& [nameId, name] : renamed) {
    const char* place = name->place.c_str();
    const char* text = name->text.c_str();
    if (nameId >= places.size()) continue;  // no string: the decode says so
    const std::span<const std::uint8_t> baseCodes = table.subspan(
        places[nameId].offset - FixedStringTableOffset, places[nameId].length);
    if (DecodedSize(baseCodes) > NameSize - 1) {
      edits.Error(patch_messages::kCutName(place, text));
      cut.push_back(nameId);
      continue;
    }
    EncodedName encoded = EncodeName(name->text, baseCodes);
    if (encoded.problem == NameProblem::Terminator) {
      edits.Error(patch_messages::kTerminatorCode(place, text));
    } else if (encoded.problem == NameProblem::NoCode) {
      edits.Error(
          patch_messages::kNoCode(place, text, encoded.character.c_str()));
    } else if (encoded.codes.size() != baseCodes.size()) {
      edits.Error(patch_messages::kNameLength(
          place, text, static_cast<unsigned>(encoded.codes.size()),
          static_cast<unsigned>(baseCodes.size())));
    } else {
      strings.push_back({nameId, std::move(encoded.codes)});
    }
  }
  // Every record that states the name of a renamed string must state the
  // new one (a cut name has had its say).
  for (const NameEdit& stated : edits.statedNames) {
    const auto found = renamed.find(stated.nameId);
    if (found == renamed.end() || stated.text == found->second->text ||
        std::find(cut.begin(), cut.end(), stated.nameId) != cut.end()) {
      continue;
    }
    edits.Error(patch_messages::kSharedName(
        stated.place.c_str(), stated.text.c_str(),
        static_cast<unsigned>(stated.nameId), found->second->text.c_str()));
  }
  return strings;
}

}  // namespace zt8
