// Reading edited exports back: MonsterData.csv, ItemData.csv,
// MonsterData.json and ItemData.json as the tool writes them, or as a
// spreadsheet saves them back (UTF-8 with or without a BOM, or code page
// 932; lines ending in CRLF, LF or CR; columns in any order; extra columns
// ignored; a missing column or row meaning unchanged). A record is given by
// one row at most, in all the files together, and a JSON object gives each
// key once. A CSV row is named by the line it starts on, a JSON one by its
// element; a value in an error is shown as the file writes it. The values are
// checked against the field tables and set on copies of the base's records;
// names are kept as texts, to be encoded against the image (name_encoder.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "rom/fixed_strings.h"

namespace zt8 {

// At most this many errors are listed; one more line says the rest were
// left out.
inline constexpr std::size_t MaxEditErrors = 100;

// A name column whose text is not the base's.
struct NameEdit {
  std::string place;  // the file and row, as errors name it
  std::uint16_t nameId;
  std::string text;  // UTF-8
};

// The base's decoded records, the names of all 256 item slots a drop item
// can name (dropItemName follows dropItemId), and how many strings the
// base's table holds: a nameId names one of them.
struct EditBase {
  std::vector<MonsterRecord> monsters;
  std::vector<ItemRecord> items;
  std::array<Name, 256> itemSlotNames{};
  std::uint32_t stringCount = FixedStringCount;
};

struct Edits {
  std::vector<MonsterRecord> monsters;  // the base's, with the edits set
  std::vector<ItemRecord> items;
  std::vector<NameEdit> names;
  // The name texts the rows give for each nameId, unchanged ones too, so
  // that records sharing a string can be checked for agreeing on it.
  std::vector<NameEdit> statedNames;
  // The place of the row each record was given by, by index, over all the
  // files read so far.
  std::map<std::uint32_t, std::string> monsterRows;
  std::map<std::uint32_t, std::string> itemRows;
  std::vector<std::string> errors;  // one line each, UTF-8

  // Adds an error, up to MaxEditErrors and the line that says the rest
  // were left out.
  void Error(std::string line);
};

// Starts the edits from the base: every record as it is.
Edits StartEdits(const EditBase& base);

// The text of a file's bytes in UTF-8: a UTF-8 BOM dropped, valid UTF-8
// taken as it is, anything else read as code page 932.
std::string EditFileText(std::string_view bytes);

// Reads one edited file (`name` as its errors name it) into `edits`.
void ReadEditFile(std::string_view name, std::string_view bytes,
                  const EditBase& base, Edits& edits);

}  // namespace zt8
