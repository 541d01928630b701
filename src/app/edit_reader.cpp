#include "app/edit_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>

#include "app/patch_messages.h"
#include "model/fields.h"
#include "report/export_fields.h"
#include "report/utf8.h"
#include "report/utf8_decode.h"

namespace zt8 {

void Edits::Error(std::string line) {
  if (errors.size() < MaxEditErrors) {
    errors.push_back(std::move(line));
  } else if (errors.size() == MaxEditErrors) {
    errors.emplace_back(patch_messages::kTooManyErrors());
  }
}

Edits StartEdits(const EditBase& base) {
  Edits edits;
  edits.monsters = base.monsters;
  edits.items = base.items;
  return edits;
}

namespace {

using Json = nlohmann::json;

// A value of a row as the file gives it: the CSV's text, or a JSON value.
struct Cell {
  bool json = false;
  std::string text;  // the CSV text; a JSON string
  const Json* value = nullptr;
  // How an error shows it: the CSV text, a JSON value as JSON.
  std::string Shown() const {
    return json ? value->dump(-1, ' ', false, Json::error_handler_t::replace)
                : text;
  }
};

struct Row {
  std::string place;  // "MonsterData.csv 13行目"
  std::map<std::string, Cell, std::less<>> cells;
};

// The records' rows of a CSV text: the first record is the header. Fields
// are separated by commas, quoted with doubled quotes inside, records end
// with LF or CRLF; empty records are skipped.
std::vector<std::vector<std::string>> SplitCsv(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, any = false;
  const auto endRecord = [&] {
    if (any || !field.empty() || !record.empty()) {
      record.push_back(std::move(field));
      records.push_back(std::move(record));
    } else {
      records.emplace_back();  // a blank line keeps the row numbers
    }
    record.clear();
    field.clear();
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
      any = true;
    } else if (c == '\n' ||
               (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      endRecord();
    } else {
      field += c;
    }
  }
  if (any || !field.empty() || !record.empty()) endRecord();
  return records;
}

// The JSON value of the `i`th entry of the list with `key`, or null.
template <typename Record, std::size_t N>
void JsonCells(const std::array<Field<Record>, N>& table, const Json& object,
               Row& row, Edits& edits) {
  for (const auto& item : object.items()) {
    const std::string& key = item.key();
    const Json& value = item.value();
    if (key == "resistances" || key == "actions") {
      const bool grades = key == "resistances";
      if (!value.is_array()) {
        edits.Error(patch_messages::kBadShape(row.place.c_str(), key.c_str()));
        continue;
      }
      std::size_t n = 0;
      for (std::size_t f = 0; f < N; ++f) {
        const FieldKind kind = table[f].kind;
        if (kind != (grades ? FieldKind::Grade : FieldKind::Action)) continue;
        if (n < value.size()) {
          const Json& entry = value[n];
          if (!entry.is_object()) {
            edits.Error(
                patch_messages::kBadShape(row.place.c_str(), key.c_str()));
          } else if (grades) {
            const auto label = entry.find("label");
            if (label != entry.end() &&
                !(label->is_string() &&
                  label->get_ref<const std::string&>() == table[f].key)) {
              edits.Error(patch_messages::kDerivedOnly(
                  row.place.c_str(), "label", label->dump().c_str(),
                  std::string(table[f].key).c_str()));
            }
            if (const auto grade = entry.find("grade"); grade != entry.end()) {
              row.cells[std::string(table[f].key)] = {true, {}, &*grade};
            }
          } else {
            if (const auto a = entry.find("action"); a != entry.end()) {
              row.cells[std::string(table[f].key)] = {true, {}, &*a};
            }
            if (const auto a = entry.find("animation"); a != entry.end()) {
              row.cells[std::string(table[f + 1].key)] = {true, {}, &*a};
            }
          }
        }
        ++n;
      }
      continue;
    }
    Cell cell{true, {}, &value};
    if (value.is_string()) cell.text = value.get_ref<const std::string&>();
    row.cells[key] = std::move(cell);
  }
}

// Reads a stored value: a number (CSV digits, a JSON number) or a flag.
template <typename Record>
std::optional<std::uint32_t> StoredValue(const Field<Record>& field,
                                         const Cell& cell,
                                         const std::string& place,
                                         Edits& edits) {
  const std::string key(field.key);
  const std::string shown = cell.Shown();
  if (field.kind == FieldKind::Flag) {
    if (cell.json) {
      if (cell.value->is_boolean()) return cell.value->get<bool>() ? 1 : 0;
      edits.Error(patch_messages::kBadJsonFlag(place.c_str(), key.c_str(),
                                               shown.c_str()));
    } else {
      if (cell.text == "0" || cell.text == "1") return cell.text == "1";
      edits.Error(patch_messages::kBadCsvFlag(place.c_str(), key.c_str(),
                                              shown.c_str()));
    }
    return std::nullopt;
  }
  std::string digits;
  if (cell.json) {
    if (cell.value->is_number_integer()) {
      digits = cell.value->dump();
    } else if (cell.value->is_number_float()) {
      const double d = cell.value->get<double>();
      if (d != static_cast<double>(static_cast<std::int64_t>(d))) {
        edits.Error(patch_messages::kNotANumber(place.c_str(), key.c_str(),
                                                shown.c_str()));
        return std::nullopt;
      }
      digits = std::to_string(static_cast<std::int64_t>(d));
    } else {
      edits.Error(patch_messages::kNotANumber(place.c_str(), key.c_str(),
                                              shown.c_str()));
      return std::nullopt;
    }
  } else {
    digits = cell.text;
  }
  const bool negative = !digits.empty() && digits[0] == '-';
  const std::string_view magnitude =
      std::string_view(digits).substr(negative ? 1 : 0);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(
      magnitude.data(), magnitude.data() + magnitude.size(), value);
  if (magnitude.empty() || end != magnitude.data() + magnitude.size() ||
      (error != std::errc() && error != std::errc::result_out_of_range)) {
    edits.Error(
        patch_messages::kNotANumber(place.c_str(), key.c_str(), shown.c_str()));
    return std::nullopt;
  }
  if (negative || error == std::errc::result_out_of_range ||
      value < field.min || value > field.max) {
    edits.Error(patch_messages::kOutOfRange(
        place.c_str(), key.c_str(), shown.c_str(), field.min, field.max));
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The class mask a ClassList cell gives: the report's mask text in CSV, a
// list of initials in JSON.
std::optional<std::uint16_t> ClassMaskOf(const Cell& cell) {
  std::uint16_t mask = 0;
  if (cell.json) {
    if (!cell.value->is_array()) return std::nullopt;
    for (const Json& entry : *cell.value) {
      if (!entry.is_string()) return std::nullopt;
      const std::string& initial = entry.get_ref<const std::string&>();
      std::size_t bit = 0;
      while (bit < ClassCount && exports::ClassInitials[bit] != initial) ++bit;
      if (bit == ClassCount) return std::nullopt;
      mask = static_cast<std::uint16_t>(mask | 1u << bit);
    }
    return mask;
  }
  std::string_view text = cell.text;
  const std::string_view none = labels::NoClass;
  for (std::size_t bit = 0; bit < ClassCount; ++bit) {
    if (text.starts_with(exports::ClassInitials[bit])) {
      mask = static_cast<std::uint16_t>(mask | 1u << bit);
      text.remove_prefix(exports::ClassInitials[bit].size());
    } else if (text.starts_with(none)) {
      text.remove_prefix(none.size());
    } else {
      return std::nullopt;
    }
  }
  if (!text.empty()) return std::nullopt;
  return mask;
}

// The genderLimit a gender word gives: "men" keeps a base limit that
// already means men only.
std::optional<std::uint8_t> GenderLimitOf(const Cell& cell,
                                          std::uint8_t baseLimit) {
  if (cell.json && !cell.value->is_string()) return std::nullopt;
  if (cell.text == "women") return 1;
  if (cell.text == "any") return 2;
  if (cell.text == "men") {
    return baseLimit == 0 || baseLimit == 3 ? baseLimit : std::uint8_t{0};
  }
  return std::nullopt;
}

// A derived-only column as the file would hold it for a record: the CSV
// text, or the JSON value.
template <typename Record>
Json DerivedValue(const Field<Record>& field, const Field<Record>& source,
                  const Record& record, const EditBase& base) {
  // A name entry has no value of its own: the drop item's is its id's.
  const std::uint32_t value =
      field.get ? field.get(record) : source.get(record);
  const auto optional = [](std::optional<std::string_view> text) {
    return text ? Json(std::string(*text)) : Json(nullptr);
  };
  switch (field.kind) {
    case FieldKind::CategoryLabel:
      return optional(exports::CategoryLabel(static_cast<std::uint8_t>(value)));
    case FieldKind::StatLabel:
      return optional(exports::StatLabel(static_cast<std::uint8_t>(value)));
    case FieldKind::SellingPrice:
      return Json(value);
    case FieldKind::DropItemName:
      return Json(exports::NameText(base.itemSlotNames[value & 0xFF]));
    default:
      return Json(nullptr);
  }
}

bool SameDerived(const Cell& cell, const Json& expected) {
  if (cell.json) {
    if (expected.is_null()) {
      return cell.value->is_null() ||
             (cell.value->is_string() && cell.text.empty());
    }
    return *cell.value == expected;
  }
  if (expected.is_null()) return cell.text.empty();
  if (expected.is_string()) {
    return cell.text == expected.get_ref<const std::string&>();
  }
  return cell.text == expected.dump();
}

// The stored field a derived entry of the table is computed from: the
// nearest stored entry before it.
template <typename Record, std::size_t N>
const Field<Record>& SourceField(const std::array<Field<Record>, N>& table,
                                 std::size_t derived) {
  std::size_t i = derived;
  while (i > 0 && !table[--i].Stored()) {
  }
  return table[i];
}

// Sets the edits of one row on `record`, which holds the base's values.
template <typename Record, std::size_t N>
void ApplyRow(const std::array<Field<Record>, N>& table, const Row& row,
              const Record& baseRecord, Record& record, const EditBase& base,
              Edits& edits) {
  const char* place = row.place.c_str();
  // The stored fields first: the derived columns are checked against them.
  for (Field<Record> field : table) {
    if (!field.Stored()) continue;
    const auto cell = row.cells.find(field.key);
    if (cell == row.cells.end()) continue;
    // A nameId's bits hold more than the strings there are.
    if (field.key == "nameId") {
      field.max = std::min(field.max, base.stringCount - 1);
    }
    if (const auto value = StoredValue(field, cell->second, row.place, edits)) {
      field.set(record, *value);
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    const Field<Record>& field = table[i];
    if (field.Stored() || (field.appearance & InExports) == 0) continue;
    const auto found = row.cells.find(field.key);
    if (found == row.cells.end()) continue;
    const Cell& cell = found->second;
    const std::string key(field.key);
    const std::string shown = cell.Shown();
    switch (field.kind) {
      case FieldKind::Index:
        break;
      case FieldKind::Name: {
        if (!cell.json || cell.value->is_string()) {
          const std::string baseText =
              exports::NameText(field.text(baseRecord));
          const std::uint16_t nameId = static_cast<std::uint16_t>(
              table[FieldIndex(table, "nameId")].get(record));
          const bool sameId =
              nameId == table[FieldIndex(table, "nameId")].get(baseRecord);
          if (cell.text != baseText) {
            edits.names.push_back({row.place, nameId, cell.text});
            edits.statedNames.push_back({row.place, nameId, cell.text});
          } else if (sameId) {
            edits.statedNames.push_back({row.place, nameId, cell.text});
          }
        } else {
          edits.Error(patch_messages::kBadShape(place, key.c_str()));
        }
        break;
      }
      case FieldKind::ClassList:
      case FieldKind::Gender: {
        const Field<Record>& stored = SourceField(table, i);
        const std::uint32_t baseValue = stored.get(baseRecord);
        std::optional<std::uint32_t> given;
        if (field.kind == FieldKind::ClassList) {
          given = ClassMaskOf(cell);
        } else {
          given = GenderLimitOf(cell, static_cast<std::uint8_t>(baseValue));
        }
        if (!given) {
          edits.Error(
              patch_messages::kUnknownWord(place, key.c_str(), shown.c_str()));
          break;
        }
        const std::uint32_t storedValue = stored.get(record);
        const auto sameMeaning = [&](std::uint32_t a, std::uint32_t b) {
          if (field.kind == FieldKind::ClassList) return a == b;
          return exports::GenderWord(static_cast<std::uint8_t>(a)) ==
                 exports::GenderWord(static_cast<std::uint8_t>(b));
        };
        if (sameMeaning(*given, baseValue)) break;  // the column unchanged
        if (storedValue == baseValue) {
          stored.set(record, *given);
        } else if (!sameMeaning(*given, storedValue)) {
          edits.Error(
              patch_messages::kConflict(place, key.c_str(), shown.c_str(),
                                        std::string(stored.key).c_str(),
                                        std::to_string(storedValue).c_str()));
        }
        break;
      }
      default: {
        const Field<Record>& stored = SourceField(table, i);
        if (!SameDerived(cell, DerivedValue(field, stored, baseRecord, base)) &&
            !SameDerived(cell, DerivedValue(field, stored, record, base))) {
          edits.Error(
              patch_messages::kDerivedOnly(place, key.c_str(), shown.c_str(),
                                           std::string(stored.key).c_str()));
        }
      }
    }
  }
}

template <typename Record, std::size_t N>
void ApplyRows(const std::array<Field<Record>, N>& table,
               const std::vector<Row>& rows,
               const std::vector<Record>& baseRecords,
               std::vector<Record>& records, const EditBase& base,
               Edits& edits) {
  std::set<std::uint64_t> seen;
  const Field<Record> indexField = table[FieldIndex(table, "index")];
  for (const Row& row : rows) {
    const auto found = row.cells.find("index");
    if (found == row.cells.end()) {
      edits.Error(patch_messages::kNoIndex(row.place.c_str()));
      continue;
    }
    Field<Record> range = indexField;
    range.min = 0;
    range.max = static_cast<std::uint32_t>(baseRecords.size() - 1);
    range.kind = FieldKind::Number;
    const auto index = StoredValue(range, found->second, row.place, edits);
    if (!index) continue;
    if (!seen.insert(*index).second) {
      edits.Error(patch_messages::kDuplicateIndex(
          row.place.c_str(), found->second.Shown().c_str()));
      continue;
    }
    ApplyRow(table, row, baseRecords[*index], records[*index], base, edits);
  }
}

template <typename Record, std::size_t N>
void ReadCsv(std::string_view name,
             const std::vector<std::vector<std::string>>& lines,
             const std::array<Field<Record>, N>& table,
             std::vector<Row>& rows) {
  const std::vector<std::string>& header = lines[0];
  for (std::size_t r = 1; r < lines.size(); ++r) {
    if (lines[r].empty()) continue;
    Row row;
    row.place = std::string(name) + " " + std::to_string(r + 1) + "行目";
    for (std::size_t c = 0; c < header.size() && c < lines[r].size(); ++c) {
      if (FieldIndex(table, header[c]) == N) continue;  // not a column
      row.cells[header[c]] = Cell{false, lines[r][c], nullptr};
    }
    rows.push_back(std::move(row));
  }
}

}  // namespace

std::string EditFileText(std::string_view bytes) {
  constexpr std::string_view Bom = "\xEF\xBB\xBF";
  if (bytes.starts_with(Bom)) bytes.remove_prefix(Bom.size());
  if (IsUtf8(bytes)) return std::string(bytes);
  return ShiftJisToUtf8(bytes);
}

void ReadEditFile(std::string_view name, std::string_view bytes,
                  const EditBase& base, Edits& edits) {
  const std::string text = EditFileText(bytes);
  const std::string fileName(name);
  // JSON: an object with "monsters" or "items".
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '{') {
    const Json document = Json::parse(text, nullptr, false);
    const bool monsters = document.is_object() && document.contains("monsters");
    const bool items = document.is_object() && document.contains("items");
    if (document.is_discarded() || monsters == items) {
      edits.Error(patch_messages::kNotAnExport(fileName.c_str()));
      return;
    }
    const char* listKey = monsters ? "monsters" : "items";
    const Json& list = document[listKey];
    if (!list.is_array()) {
      edits.Error(patch_messages::kBadShape(fileName.c_str(), listKey));
      return;
    }
    std::vector<Row> rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
      Row row;
      row.place = fileName + " " + listKey + "[" + std::to_string(i) + "]";
      if (!list[i].is_object()) {
        edits.Error(patch_messages::kBadShape(row.place.c_str(), "{}"));
        continue;
      }
      if (monsters) {
        JsonCells(MonsterFields, list[i], row, edits);
      } else {
        JsonCells(ItemFields, list[i], row, edits);
      }
      rows.push_back(std::move(row));
    }
    if (monsters) {
      ApplyRows(MonsterFields, rows, base.monsters, edits.monsters, base,
                edits);
    } else {
      ApplyRows(ItemFields, rows, base.items, edits.items, base, edits);
    }
    return;
  }
  // CSV: told by its header, which names the table's own columns.
  const std::vector<std::vector<std::string>> lines = SplitCsv(text);
  const auto isHeaderOf = [&](const auto& table, std::string_view own) {
    if (lines.empty()) return false;
    bool index = false, mark = false;
    for (const std::string& column : lines[0]) {
      index = index || column == "index";
      mark = mark || column == own;
    }
    (void)table;
    return index && mark;
  };
  std::vector<Row> rows;
  // A column only one table has tells them apart.
  if (isHeaderOf(MonsterFields, "level")) {
    ReadCsv(name, lines, MonsterFields, rows);
    ApplyRows(MonsterFields, rows, base.monsters, edits.monsters, base, edits);
  } else if (isHeaderOf(ItemFields, "price")) {
    ReadCsv(name, lines, ItemFields, rows);
    ApplyRows(ItemFields, rows, base.items, edits.items, base, edits);
  } else {
    edits.Error(patch_messages::kNotAnExport(fileName.c_str()));
  }
}

}  // namespace zt8
