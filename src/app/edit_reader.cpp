#include "app/edit_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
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

// The names and errors start empty, and the record vectors get the base's length and order, which
// ApplyRows relies on. Several files can be read into one Edits, since reading only adds to the
// lists and sets single fields.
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
  // The CSV text; a JSON string; a JSON number that is not held as a whole
  // number (a fraction, an exponent, a whole number past 64 bits) as the
  // file writes it.
  std::string text;
  const Json* value = nullptr;
  // A JSON value as the file writes it, without the spaces and line breaks
  // between its tokens.
  std::string written;
  // How an error shows it: the CSV text, or the JSON value as written.
  const std::string& Shown() const { return json ? written : text; }
};

struct Row {
  std::string place;  // "MonsterData.csv 13行目"
  // The transparent comparison lets find() take a field's key directly. A column given twice keeps
  // its last value, because cells are assigned by key.
  std::map<std::string, Cell, std::less<>> cells;
};

// A record of a CSV text: its fields, and the line it starts on as a text
// editor counts lines (the first is 1; CRLF, LF and CR each end one, also
// inside a quoted field).
struct CsvRecord {
  std::size_t line = 1;
  std::vector<std::string> fields;
};

// The records of a CSV text: the first record is the header. Fields are
// separated by commas, quoted with doubled quotes inside (where line breaks
// are the field's own), records end with CRLF, LF or CR; an empty record
// (a blank line) has no fields.
std::vector<CsvRecord> SplitCsv(std::string_view text) {
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string field;
  std::size_t line = 1;
  bool quoted = false, any = false;
  const auto endRecord = [&] {
    if (any || !field.empty() || !record.fields.empty()) {
      record.fields.push_back(std::move(field));
    }
    records.push_back(std::move(record));
    record = CsvRecord{line, {}};
    field.clear();
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        // A CRLF is one line break: it is counted at its LF.
        if (c == '\n' || (c == '\r' && !crlf)) ++line;
        field += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      record.fields.push_back(std::move(field));
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (crlf) ++i;
      ++line;
      endRecord();
    } else {
      field += c;
    }
  }
  if (any || !field.empty() || !record.fields.empty()) endRecord();
  return records;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The path of a value in a JSON document: ".key" for a member, "[n" for an
// element (the two never meet in one container).
using JsonPath = std::vector<std::string>;

// Where a token or a value is written in a JSON text: [begin, end).
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// A JSON text and where the values that can be a row's cells are written
// in it, by their paths.
struct WrittenJson {
  std::string_view text;
  std::map<JsonPath, Span> spans;

  // The value at `path` as the text writes it, without the spaces and line
  // breaks between its tokens (a string's own are kept).
  std::string At(const JsonPath& path) const {
    const auto found = spans.find(path);
    if (found == spans.end()) return {};
    std::string shown;
    bool inString = false;
    for (std::size_t i = found->second.begin; i < found->second.end; ++i) {
      const char c = text[i];
      if (inString && c == '\\' && i + 1 < found->second.end) {
        shown += c;
        shown += text[++i];
        continue;
      }
      if (c == '"') inString = !inString;
      if (inString || (c != ' ' && c != '\t' && c != '\n' && c != '\r')) {
        shown += c;
      }
    }
    return shown;
  }
};

JsonPath Step(JsonPath path, char kind, std::string_view text) {
  std::string step(1, kind);
  step.append(text);
  path.push_back(std::move(step));
  return path;
}

JsonPath Member(JsonPath path, std::string_view key) {
  return Step(std::move(path), '.', key);
}

JsonPath Element(JsonPath path, std::size_t n) {
  return Step(std::move(path), '[', std::to_string(n));
}

// A place as the errors name it: the file and the first `steps` steps of
// the path, by default the list, its element and the element's key
// ("MonsterData.json monsters[12] attack"); deeper steps are left out.
std::string PlaceOf(std::string_view file, const JsonPath& path,
                    std::size_t steps = 3) {
  std::string place(file);
  for (std::size_t i = 0; i < path.size() && i < steps; ++i) {
    const std::string_view step = std::string_view(path[i]).substr(1);
    const bool element = path[i][0] == '[';
    place += element ? '[' : ' ';
    place.append(step);
    if (element) place += ']';
  }
  return place;
}

// The deepest nesting of arrays and objects a JSON file may have (an export
// has five levels): a value is shown and compared by recursion, which a
// deeper one would overflow.
constexpr std::size_t MaxJsonDepth = 64;

// Whether `token` is a number of JSON's grammar:
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view token) {
  std::size_t i = token.starts_with('-') ? 1 : 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < token.size() && IsDigit(token[i])) ++i;
    return i - from;
  };
  const std::size_t leading = i;
  const std::size_t whole = digits();
  if (whole == 0 || (whole > 1 && token[leading] == '0')) return false;
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == token.size();
}

// A JSON text made ready for the parser, and where each of its tokens that
// the parser tells of is written (all but the commas and colons), in order.
// A number too large for a double, which the parser would refuse, is put
// as 0.5 in its place, so that the reader can name it as the file writes
// it rather than refuse the file.
struct ScannedJson {
  std::string text;
  std::vector<Span> tokens;  // in the original text
};

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

ScannedJson ScanJson(std::string_view text) {
  ScannedJson scanned;
  scanned.text.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    std::size_t end = i + 1;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' ||
        c == ':') {
      scanned.text += c;
      i = end;
      continue;
    }
    if (c == '"') {  // a string, to its closing quote
      while (end < text.size() && text[end] != '"') {
        end += text[end] == '\\' ? 2 : 1;
      }
      end = std::min(end + 1, text.size());
    } else if (c == '-' || IsDigit(c)) {
      while (end < text.size() &&
             (IsDigit(text[end]) || text[end] == '.' || text[end] == 'e' ||
              text[end] == 'E' || text[end] == '+' || text[end] == '-')) {
        ++end;
      }
      const std::string_view token = text.substr(i, end - i);
      if (IsJsonNumber(token) &&
          !std::isfinite(std::strtod(std::string(token).c_str(), nullptr))) {
        scanned.tokens.push_back({i, end});
        scanned.text += "0.5";
        i = end;
        continue;
      }
    } else if (IsLetter(c)) {  // true, false, null
      while (end < text.size() && IsLetter(text[end])) ++end;
    }
    scanned.tokens.push_back({i, end});
    scanned.text.append(text.substr(i, end - i));
    i = end;
  }
  return scanned;
}

// A JSON document read through the parser's events, as its own parse would
// read it, but refused where it nests deeper than MaxJsonDepth, with each
// key an object repeats noted (once for each object), and where each value
// is written in the text. Each event is of the next of the scanned tokens.
class JsonReader final : public nlohmann::json_sax<Json> {
 public:
  JsonReader(std::string_view text, const std::vector<Span>& tokens)
      : tokens_(tokens) {
    written.text = text;
  }

  // A key an object gives twice: the object's path and the key.
  struct RepeatedKey {
    JsonPath object;
    std::string key;
  };

  Json document;
  WrittenJson written;
  std::optional<JsonPath> tooDeep;  // where the nesting went too deep
  std::vector<RepeatedKey> repeatedKeys;

  bool null() override { return Add(nullptr); }
  bool boolean(bool value) override { return Add(value); }
  bool number_integer(number_integer_t value) override { return Add(value); }
  bool number_unsigned(number_unsigned_t value) override { return Add(value); }
  bool number_float(number_float_t value, const string_t&) override {
    return Add(value);
  }
  bool string(string_t& value) override { return Add(std::move(value)); }
  bool binary(binary_t& value) override { return Add(std::move(value)); }
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool key(string_t& name) override {
    NextToken();
    OpenValue& object = open_.back();
    if (object.value->contains(name) &&
        std::find(object.repeated.begin(), object.repeated.end(), name) ==
            object.repeated.end()) {
      object.repeated.push_back(name);
      repeatedKeys.push_back({object.path, name});
    }
    object.key = name;
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&,
                   const Json::exception&) override {
    return false;
  }

 private:
  struct OpenValue {
    Json* value;
    JsonPath path;
    std::size_t begin;                  // where it is written
    std::string key;                    // of the member being read
    std::vector<std::string> repeated;  // the keys it repeats
  };

  Span NextToken() {
    if (next_ < tokens_.size()) return tokens_[next_++];
    return {written.text.size(), written.text.size()};
  }

  // The path of the value the parser gives next.
  JsonPath PathOfNext() const {
    if (open_.empty()) return {};
    const OpenValue& parent = open_.back();
    return parent.value->is_array() ? Element(parent.path, parent.value->size())
                                    : Member(parent.path, parent.key);
  }

  Json* Put(Json value) {
    if (open_.empty()) {
      document = std::move(value);
      return &document;
    }
    Json& parent = *open_.back().value;
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    Json& member = parent[open_.back().key];
    member = std::move(value);
    return &member;
  }

  // Whether the values `depth` containers deep can be a row's cells: the
  // members of a record (the document, the list, the record), and those of
  // an entry of its resistances or actions. Only theirs are kept.
  static bool CellDepth(std::size_t depth) { return depth == 3 || depth == 5; }

  bool Add(Json value) {
    const Span token = NextToken();
    if (CellDepth(open_.size())) written.spans[PathOfNext()] = token;
    Put(std::move(value));
    return true;
  }

  // A container's values are put in it while it is the innermost open
  // one; no value is put in its parents meanwhile, so it stays in place.
  bool Open(Json container) {
    const Span token = NextToken();
    JsonPath path = PathOfNext();
    if (open_.size() == MaxJsonDepth) {
      tooDeep = std::move(path);
      return false;
    }
    Json* value = Put(std::move(container));
    open_.push_back({value, std::move(path), token.begin, {}, {}});
    return true;
  }

  bool Close() {
    const Span token = NextToken();
    const OpenValue& closed = open_.back();
    if (CellDepth(open_.size() - 1)) {
      written.spans[closed.path] = {closed.begin, token.end};
    }
    open_.pop_back();
    return true;
  }

  const std::vector<Span>& tokens_;
  std::size_t next_ = 0;
  std::vector<OpenValue> open_;
};

// The cells of a JSON row: each member, and each entry of "resistances"
// and "actions" as the column of its grade, action or animation.
template <typename Record, std::size_t N>
void JsonCells(const std::array<Field<Record>, N>& table, const Json& object,
               const JsonPath& rowPath, const WrittenJson& written, Row& row,
               Edits& edits) {
  const auto cellOf = [&written](const Json& value, const JsonPath& path) {
    Cell cell{true, {}, &value, written.At(path)};
    if (value.is_string()) {
      cell.text = value.get_ref<const std::string&>();
    } else if (value.is_number_float()) {
      cell.text = cell.written;
    }
    return cell;
  };
  for (const auto& item : object.items()) {
    const std::string& key = item.key();
    const Json& value = item.value();
    const JsonPath path = Member(rowPath, key);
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
          const JsonPath entryPath = Element(path, n);
          if (!entry.is_object()) {
            edits.Error(
                patch_messages::kBadShape(row.place.c_str(), key.c_str()));
          } else if (grades) {
            const auto label = entry.find("label");
            if (label != entry.end() &&
                !(label->is_string() &&
                  label->get_ref<const std::string&>() == table[f].key)) {
              edits.Error(patch_messages::kDerivedOnly(
                  row.place.c_str(), "label",
                  written.At(Member(entryPath, "label")).c_str(),
                  std::string(table[f].key).c_str()));
            }
            if (const auto grade = entry.find("grade"); grade != entry.end()) {
              row.cells[std::string(table[f].key)] =
                  cellOf(*grade, Member(entryPath, "grade"));
            }
          } else {
            if (const auto a = entry.find("action"); a != entry.end()) {
              row.cells[std::string(table[f].key)] =
                  cellOf(*a, Member(entryPath, "action"));
            }
            if (const auto a = entry.find("animation"); a != entry.end()) {
              row.cells[std::string(table[f + 1].key)] =
                  cellOf(*a, Member(entryPath, "animation"));
            }
          }
        }
        ++n;
      }
      continue;
    }
    row.cells[key] = cellOf(value, path);
  }
}

// A number as a field takes it: whole, its sign, and its magnitude or that
// it has more than 64 bits.
struct WholeNumber {
  bool whole = true;
  bool negative = false;
  bool tooLarge = false;
  std::uint64_t magnitude = 0;
};

// The number a JSON number's text (as the parser took it) writes, exactly:
// "1e2" and "100.0" are 100, "1.5" is not whole, "1e400" and
// "18446744073709551616" are too large. Minus zero is zero.
WholeNumber WholeNumberOf(std::string_view text) {
  WholeNumber number;
  number.negative = text.starts_with('-');
  if (number.negative) text.remove_prefix(1);
  std::string digits;
  std::int64_t exponent = 0;
  std::size_t i = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) digits += text[i];
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      digits += text[i];
      --exponent;
    }
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool minus = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Past a billion the exponent's size no longer matters.
    std::int64_t power = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      power =
          std::min<std::int64_t>(power * 10 + (text[i] - '0'), 1'000'000'000);
    }
    exponent += minus ? -power : power;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {  // zero
    number.negative = false;
    return number;
  }
  digits.erase(0, first);
  while (digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  if (exponent < 0) {
    number.whole = false;
    return number;
  }
  constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();
  const auto times10plus = [&number](unsigned digit) {
    if (number.magnitude > (Max - digit) / 10) {
      number.tooLarge = true;
    } else {
      number.magnitude = number.magnitude * 10 + digit;
    }
  };
  for (const char c : digits) {
    if (!number.tooLarge) times10plus(static_cast<unsigned>(c - '0'));
  }
  for (std::int64_t k = 0; k < exponent && !number.tooLarge; ++k) {
    times10plus(0);
  }
  return number;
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
  WholeNumber number;
  if (!cell.json) {
    const std::string_view digits = cell.text;
    number.negative = digits.starts_with('-');
    const std::string_view magnitude = digits.substr(number.negative ? 1 : 0);
    const auto [end, error] =
        std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(),
                        number.magnitude);
    number.whole =
        !magnitude.empty() && end == magnitude.data() + magnitude.size() &&
        (error == std::errc() || error == std::errc::result_out_of_range);
    number.tooLarge = error == std::errc::result_out_of_range;
    // "-0" is 0, as a spreadsheet reads it, and as in JSON.
    if (number.magnitude == 0) number.negative = false;
  } else if (cell.value->is_number_unsigned()) {
    number.magnitude = cell.value->get<std::uint64_t>();
  } else if (cell.value->is_number_integer()) {
    const std::int64_t signedValue = cell.value->get<std::int64_t>();
    number.negative = signedValue < 0;
    number.magnitude = number.negative
                           ? 0 - static_cast<std::uint64_t>(signedValue)
                           : static_cast<std::uint64_t>(signedValue);
  } else if (cell.value->is_number_float()) {
    number = WholeNumberOf(cell.text);
  } else {
    number.whole = false;
  }
  if (!number.whole) {
    edits.Error(
        patch_messages::kNotANumber(place.c_str(), key.c_str(), shown.c_str()));
    return std::nullopt;
  }
  const std::uint64_t value = number.magnitude;
  if (number.negative || number.tooLarge || value < field.min ||
      value > field.max) {
    edits.Error(patch_messages::kOutOfRange(
        place.c_str(), key.c_str(), shown.c_str(), field.min, field.max));
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The class mask a ClassList cell gives: the report's mask text in CSV, a
// list of initials in JSON.
std::optional<std::uint16_t> ClassMaskOf(const Cell& cell) {
  // An empty JSON list gives mask 0, a valid answer distinct from nullopt, which means the cell
  // could not be understood.
  std::uint16_t mask = 0;
  if (cell.json) {
    if (!cell.value->is_array()) return std::nullopt;
    for (const Json& entry : *cell.value) {
      if (!entry.is_string()) return std::nullopt;
      const std::string& initial = entry.get_ref<const std::string&>();
      std::size_t bit = 0;
      while (bit < ClassCount && exports::ClassInitials[bit] != initial) ++bit;
      if (bit == ClassCount) return std::nullopt;
      // Bits are combined with OR, so the order of the initials doesn't matter and a repeated one
      // changes nothing.
      mask = static_cast<std::uint16_t>(mask | 1u << bit);
    }
    return mask;
  }
  std::string_view text = cell.text;
  const std::string_view none = labels::NoClass;
  // The text has one place per class in bit order, holding the class's initial or the NoClass
  // text. Each match is cut off before the next place is tried. Initials at places 0 and 1 alone
  // give 1 + 2 = 3.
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
  // Text left over after the last class makes the whole cell invalid.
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
    // Limits 0 and 3 both read as men, so a base of 3 stays 3 and isn't rewritten by an untouched
    // word. A base of 1 or 2 becomes 0.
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
  // A value without a label becomes JSON null, which SameDerived also matches with an empty CSV
  // cell.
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
      // The mask keeps the index within the 256 slot names.
      return Json(exports::NameText(base.itemSlotNames[value & 0xFF]));
    default:
      return Json(nullptr);
  }
}

// JSON is compared by value, and an empty string also passes where null is expected. CSV is
// compared as text, so for an expected 150 the cell 150 matches but 0150 does not.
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
  // The decrement comes before the test, so the derived entry itself is skipped. With a stored
  // entry at 4 and derived ones at 5 and 6, both lead to 4. The search ends at entry 0 whether or
  // not that is stored.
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
        if (SameDerived(cell, DerivedValue(field, stored, baseRecord, base)) ||
            SameDerived(cell, DerivedValue(field, stored, record, base))) {
          break;
        }
        // With its stored field edited too the two disagree; else the
        // column alone was changed.
        const std::uint32_t storedValue = stored.get(record);
        if (storedValue != stored.get(baseRecord)) {
          edits.Error(
              patch_messages::kConflict(place, key.c_str(), shown.c_str(),
                                        std::string(stored.key).c_str(),
                                        std::to_string(storedValue).c_str()));
        } else {
          edits.Error(
              patch_messages::kDerivedOnly(place, key.c_str(), shown.c_str(),
                                           std::string(stored.key).c_str()));
        }
      }
    }
  }
}

// Sets the rows' edits on `records`; `given` holds the place of each
// record's row in the files read before, and takes this file's.
template <typename Record, std::size_t N>
void ApplyRows(const std::array<Field<Record>, N>& table,
               const std::vector<Row>& rows,
               const std::vector<Record>& baseRecords,
               std::vector<Record>& records,
               std::map<std::uint32_t, std::string>& given,
               const EditBase& base, Edits& edits) {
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
    if (const auto [earlier, first] = given.try_emplace(*index, row.place);
        !first) {
      edits.Error(patch_messages::kDuplicateIndex(row.place.c_str(),
                                                  found->second.Shown().c_str(),
                                                  earlier->second.c_str()));
      continue;
    }
    ApplyRow(table, row, baseRecords[*index], records[*index], base, edits);
  }
}

// Reads the rows of a CSV file of `table` (`lines` has the header) and
// sets their edits; a row is named by the line it starts on. A header that
// lacks `index` or names a column twice is an error, and its rows are not read.
template <typename Record, std::size_t N>
void ReadCsv(std::string_view name, const std::vector<CsvRecord>& lines,
             const std::array<Field<Record>, N>& table,
             const std::vector<Record>& baseRecords,
             std::vector<Record>& records,
             std::map<std::uint32_t, std::string>& given, const EditBase& base,
             Edits& edits) {
  const std::vector<std::string>& header = lines[0].fields;
  const std::string fileName(name);
  const auto isColumn = [&table](std::string_view column) {
    const std::size_t f = FieldIndex(table, column);
    return f != N && (table[f].appearance & InExports) != 0;
  };
  bool usable = true;
  if (std::find(header.begin(), header.end(), "index") == header.end()) {
    edits.Error(patch_messages::kNoIndex(fileName.c_str()));
    usable = false;
  }
  const std::string headerPlace = fileName + " 1行目";
  for (std::size_t c = 0; c < header.size(); ++c) {
    if (!isColumn(header[c])) continue;
    const auto earlier = header.begin() + static_cast<std::ptrdiff_t>(c);
    const auto count = std::count(header.begin(), header.end(), header[c]);
    // Said once, at the column's first copy.
    if (count > 1 && std::find(header.begin(), earlier, header[c]) == earlier) {
      edits.Error(patch_messages::kDuplicateColumn(headerPlace.c_str(),
                                                   header[c].c_str()));
      usable = false;
    }
  }
  if (!usable) return;
  std::vector<Row> rows;
  for (std::size_t r = 1; r < lines.size(); ++r) {
    const std::vector<std::string>& fields = lines[r].fields;
    if (fields.empty()) continue;
    Row row;
    row.place = fileName + " " + std::to_string(lines[r].line) + "行目";
    for (std::size_t c = 0; c < header.size() && c < fields.size(); ++c) {
      if (!isColumn(header[c])) continue;
      row.cells[header[c]] = Cell{false, fields[c], nullptr, {}};
    }
    rows.push_back(std::move(row));
  }
  ApplyRows(table, rows, baseRecords, records, given, base, edits);
}

}  // namespace

std::string EditFileText(std::string_view bytes) {
  constexpr std::string_view Bom = "\xEF\xBB\xBF";
  if (bytes.starts_with(Bom)) bytes.remove_prefix(Bom.size());
  // UTF-8 is tried first because its validity can be checked; code page 932 is the fallback.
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
    const ScannedJson scanned = ScanJson(text);
    JsonReader reader(text, scanned.tokens);
    const bool parsed = Json::sax_parse(scanned.text, &reader);
    if (reader.tooDeep) {
      edits.Error(patch_messages::kTooDeep(
          PlaceOf(fileName, *reader.tooDeep).c_str(), MaxJsonDepth));
      return;
    }
    const Json& document = reader.document;
    const bool monsters = document.is_object() && document.contains("monsters");
    const bool items = document.is_object() && document.contains("items");
    if (!parsed || monsters == items) {
      edits.Error(patch_messages::kNotAnExport(fileName.c_str()));
      return;
    }
    // A key given twice would lose an edit: the file is not read further.
    for (const auto& [object, key] : reader.repeatedKeys) {
      edits.Error(patch_messages::kDuplicateKey(
          PlaceOf(fileName, object, 4).c_str(), key.c_str()));
    }
    if (!reader.repeatedKeys.empty()) return;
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
      const JsonPath rowPath = Element(Member({}, listKey), i);
      if (monsters) {
        JsonCells(MonsterFields, list[i], rowPath, reader.written, row, edits);
      } else {
        JsonCells(ItemFields, list[i], rowPath, reader.written, row, edits);
      }
      rows.push_back(std::move(row));
    }
    if (monsters) {
      ApplyRows(MonsterFields, rows, base.monsters, edits.monsters,
                edits.monsterRows, base, edits);
    } else {
      ApplyRows(ItemFields, rows, base.items, edits.items, edits.itemRows, base,
                edits);
    }
    return;
  }
  // CSV: told by its header, by a column only one table has.
  const std::vector<CsvRecord> records = SplitCsv(text);
  const auto names = [&records](std::string_view column) {
    return !records.empty() &&
           std::find(records[0].fields.begin(), records[0].fields.end(),
                     column) != records[0].fields.end();
  };
  if (names("level")) {
    ReadCsv(name, records, MonsterFields, base.monsters, edits.monsters,
            edits.monsterRows, base, edits);
  } else if (names("price")) {
    ReadCsv(name, records, ItemFields, base.items, edits.items, edits.itemRows,
            base, edits);
  } else {
    edits.Error(patch_messages::kNotAnExport(fileName.c_str()));
  }
}

}  // namespace zt8
