#include "report/diff_report.h"

#include <array>
#include <span>
#include <string_view>

#include "model/fields.h"
#include "report/export_fields.h"
#include "report/info_report.h"
#include "report/json_writer.h"
#include "report/page_style.h"
#include "report/report_format.h"
#include "report/text_builder.h"
#include "report/utf8.h"

namespace zt8 {
namespace {

// The spaces belong to it. The size changes in RenderDiffTotals and PageOtherBytes spell their own
// arrow inside a format string, so a different arrow has to be changed there too.
constexpr std::string_view Arrow = " → ";

// The listed strings: their key (JSON, CSV and the page's ids)
// and what people call them.
constexpr std::string_view StringsKey = "strings";
constexpr std::string_view StringsLabel = "文字列";
// The page's section of the other bytes.
constexpr std::string_view OtherKey = "other";
constexpr std::string_view OtherLabel = "その他のバイト";

// What the summary and the page say when the images differ only in bytes
// that are never listed.
constexpr std::string_view OnlyUnlistedLine =
    "違いは内部ヘッダーのチェックサムと、どの項目も読まないビットだけです";

// A string's text as the exports write names: UTF-8.
std::string StringText(const std::string& sjis) { return ShiftJisToUtf8(sjis); }

// One table of the comparison: how each form names it, its field table and
// both images' records.
template <typename Record, std::size_t N>
struct TableDiff {
  // Also the id of the page's table and, with "-section" added, of its section. RenderDiffHtml
  // writes those ids out in its links, so a new key needs new links.
  std::string_view key;    // JSON and CSV
  std::string_view label;  // the summary and the page
  // Starts with a space, because it follows the number directly.
  std::string_view unit;   // the page's count
  // Nothing is copied: the field table is a reference and the rest are views, so the data behind
  // the RomDiff has to outlive the TableDiff.
  const std::array<Field<Record>, N>& fields;
  std::span<const Record> oldRecords;
  std::span<const Record> newRecords;
  // Each index is used on both record lists, and each entry is a position in `fields`.
  std::span<const RecordChanges> changes;
};

// The initialisers go by position. Key, label and unit share a type, and so do the old and new
// records, so a swap would compile and show only in the output.
auto Monsters(const RomDiff& diff) {
  return TableDiff<MonsterRecord, MonsterFields.size()>{
      "monsters",       "モンスター",     " 体",        MonsterFields,
      diff.oldMonsters, diff.newMonsters, diff.monsters};
}
auto Items(const RomDiff& diff) {
  return TableDiff<ItemRecord, ItemFields.size()>{
      "items",       "アイテム",    " 個",     ItemFields,
      diff.oldItems, diff.newItems, diff.items};
}

// What people call a field: its heading, or its key where it has none.
template <typename Record>
std::string_view Label(const Field<Record>& field) {
  return field.heading.empty() ? field.key : field.heading;
}

// A value as the summary and the CSV show it: a name as text, any other
// value (a flag too) as a decimal number.
template <typename Record>
std::string ValueText(const Field<Record>& field, const Record& record) {
  // A field with a `text` getter is a name; `get` is called only where there is none.
  if (field.text) return exports::NameText(field.text(record));
  std::string text;
  AppendFormat(text, "%u", field.get(record));
  return text;
}

// A value as the JSON exports give it.
template <typename Record>
void JsonValue(JsonWriter& json, const Field<Record>& field,
               const Record& record) {
  // JSON keeps the types apart that ValueText flattens: a flag stored as 1 is true here but 1 in
  // the CSV.
  if (field.text) {
    json.String(exports::NameText(field.text(record)));
  } else if (field.kind == FieldKind::Flag) {
    json.Bool(field.get(record) != 0);
  } else {
    json.Number(field.get(record));
  }
}

// A derived value as the exports give it, as text: a name, a label (empty
// where there is none), a class list, a gender word, a number.
template <typename Record>
std::string DerivedText(const Field<Record>& field, const Record& record) {
  if (field.text) return exports::NameText(field.text(record));
  // The casts below keep only the low 8 or 16 bits, so the getter has to stay within them: a
  // category of 256 would be looked up as 0.
  const std::uint32_t value = field.get(record);
  switch (field.kind) {
    case FieldKind::CategoryLabel:
      return std::string(
          exports::CategoryLabel(static_cast<std::uint8_t>(value))
              .value_or(""));
    case FieldKind::StatLabel:
      return std::string(
          exports::StatLabel(static_cast<std::uint8_t>(value)).value_or(""));
    case FieldKind::ClassList:
      return exports::ClassMaskText(static_cast<std::uint16_t>(value));
    case FieldKind::Gender:
      return std::string(exports::GenderWord(static_cast<std::uint8_t>(value)));
    // The remaining derived kinds, such as the selling price, are plain numbers. A new kind with a
    // label of its own needs a case here, or the page shows its number.
    default:
      return ValueText(field, record);
  }
}

// The entries the page shows a column for: the stored fields, the name,
// and the values of the exports derived from stored fields.
template <typename Record>
bool PageColumn(const Field<Record>& field) {
  // Both the heading loop and the cell loop of PageTable ask this, which keeps each cell under its
  // heading. A derived entry needs a list of sources in `from` as well as a place in the exports;
  // without sources the page could not tell when it is affected.
  return field.Stored() || field.kind == FieldKind::Name ||
         (!field.from.empty() && (field.appearance & InExports) != 0);
}

// Pads to three hex digits and never cuts: 10 gives 0x00A, 0x1234 stays whole.
std::string IndexText(std::uint16_t index) {
  std::string text;
  AppendFormat(text, "0x%03X", index);
  return text;
}

// A value as the summary and the CSV show it (see ValueText), put into
// `out`.
template <typename Record>
void PutValue(TextBuilder& out, const Field<Record>& field,
              const Record& record) {
  if (field.text) {
    out.Commit(exports::PutName(out, field.text(record)).size());
  } else {
    out.Number(field.get(record));
  }
}

// The summary's line of each changed field: the record's kind, number and
// new name, made once for each record, then the field and both values.
template <typename Record, std::size_t N>
void PutChangeLines(TextBuilder& out, const TableDiff<Record, N>& t) {
  std::string head;
  for (const RecordChanges& record : t.changes) {
    const Record& before = t.oldRecords[record.index];
    const Record& after = t.newRecords[record.index];
    head.assign(t.label);
    head += ' ';
    head += IndexText(record.index);
    head += ' ';
    exports::AppendNameText(head, after.name);
    head += ": ";
    for (const std::uint8_t entry : record.entries) {
      const Field<Record>& field = t.fields[entry];
      const std::string_view label = Label(field);
      char* at = out.Room(head.size() + label.size() + 1);
      at = TextBuilder::PutShort(at, head);
      at = TextBuilder::PutShort(at, label);
      out.CommitAt(TextBuilder::Put(at, ' '));
      PutValue(out, field, before);
      out.AppendShort(Arrow);
      PutValue(out, field, after);
      out.Append('\n');
    }
  }
}

void PutStringLines(TextBuilder& out, const RomDiff& diff) {
  for (const StringChange& change : diff.strings) {
    char* at = out.Room(StringsLabel.size() + TextBuilder::MaxDigits + 3 +
                        3 * change.oldText.size() + Arrow.size() +
                        3 * change.newText.size() + 1);
    at = TextBuilder::Put(at, StringsLabel);
    at = TextBuilder::Put(at, ' ');
    at = TextBuilder::PutNumber(at, change.number);
    at = TextBuilder::Put(at, ": ");
    at = PutUtf8(change.oldText, at);
    at = TextBuilder::Put(at, Arrow);
    at = PutUtf8(change.newText, at);
    out.CommitAt(TextBuilder::Put(at, '\n'));
  }
}

// Counts changed fields, not records: two records with 3 and 1 entries give 4.
std::size_t FieldCount(std::span<const RecordChanges> changes) {
  std::size_t count = 0;
  for (const RecordChanges& record : changes) count += record.entries.size();
  return count;
}

// Room for the change lines, made once: a line's kind, number, name, field
// and two values (names, in UTF-8, at the most) for each changed field, and
// each listed string at three bytes of UTF-8 to a byte of Shift-JIS. What is
// reserved and never written is never touched.
std::size_t ChangeLinesRoom(const RomDiff& diff) {
  constexpr std::size_t LineRoom = 64 + 3 * 3 * NameSize;
  std::size_t room =
      (FieldCount(diff.monsters) + FieldCount(diff.items)) * LineRoom;
  for (const StringChange& change : diff.strings) {
    room += 32 + 3 * (change.oldText.size() + change.newText.size());
  }
  return room;
}

void PutChangeLines(TextBuilder& out, const RomDiff& diff) {
  PutChangeLines(out, Monsters(diff));
  PutChangeLines(out, Items(diff));
  PutStringLines(out, diff);
}

void JsonFile(JsonWriter& json, std::string_view key, const RomInfo& info) {
  json.Key(key);
  json.BeginObject();
  json.Key("file");
  json.String(ValidUtf8(info.file));  // a name in another encoding too
  json.Key("size");
  json.Number(info.size);
  json.Key("layout");
  if (const auto layout = LayoutName(info.layout)) {
    json.String(*layout);
  } else {
    json.Null();
  }
  const DigestTexts digests = DigestHex(info.romDigests);
  json.Key("romHashes");
  json.BeginObject();
  json.Key("crc32");
  json.String(digests.crc32);
  json.Key("md5");
  json.String(digests.md5);
  json.Key("sha1");
  json.String(digests.sha1);
  json.Key("sha256");
  json.String(digests.sha256);
  json.EndObject();
  json.EndObject();
}

// Writes one array member into the open object. A table without changes still gets its key, with
// an empty array, so readers need not test for it.
template <typename Record, std::size_t N>
void JsonTable(JsonWriter& json, const TableDiff<Record, N>& t) {
  json.Key(t.key);
  json.BeginArray();
  for (const RecordChanges& record : t.changes) {
    const Record& before = t.oldRecords[record.index];
    const Record& after = t.newRecords[record.index];
    json.BeginObject();
    json.Key("index");
    json.Number(record.index);
    json.Key("name");
    // The name comes from the new image; an old name appears only as the "old" value of a change
    // to the name field.
    json.String(exports::NameText(after.name));
    json.Key("changes");
    json.BeginArray();
    for (const std::uint8_t entry : record.entries) {
      const Field<Record>& field = t.fields[entry];
      json.BeginObject();
      json.Key("field");
      json.String(field.key);
      json.Key("old");
      JsonValue(json, field, before);
      json.Key("new");
      JsonValue(json, field, after);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

// Repeats the table, index and name on every row, so that each row can be sorted or filtered
// alone.
template <typename Record, std::size_t N>
void CsvRows(std::string& csv, const TableDiff<Record, N>& t) {
  for (const RecordChanges& record : t.changes) {
    const Record& before = t.oldRecords[record.index];
    const Record& after = t.newRecords[record.index];
    std::string head(t.key);
    // The index is decimal here, unlike in the change lines: item 18 starts its rows with
    // "items,18," where the text form shows 0x012.
    AppendFormat(head, ",%u,", record.index);
    // The name is quoted on its own while the head is built. The finished head must not go through
    // AppendCsvField again, or its separating commas would become part of one quoted field.
    exports::AppendCsvField(head, exports::NameText(after.name));
    head += ',';
    for (const std::uint8_t entry : record.entries) {
      const Field<Record>& field = t.fields[entry];
      csv += head;
      exports::AppendCsvField(csv, field.key);
      csv += ',';
      exports::AppendCsvField(csv, ValueText(field, before));
      csv += ',';
      exports::AppendCsvField(csv, ValueText(field, after));
      csv += exports::LineEnd;
    }
  }
}

void JsonStrings(JsonWriter& json, const RomDiff& diff) {
  json.Key(StringsKey);
  json.BeginArray();
  for (const StringChange& change : diff.strings) {
    json.BeginObject();
    json.Key("number");
    json.Number(change.number);
    json.Key("old");
    json.String(StringText(change.oldText));
    json.Key("new");
    json.String(StringText(change.newText));
    json.EndObject();
  }
  json.EndArray();
}

void CsvStrings(std::string& csv, const RomDiff& diff) {
  for (const StringChange& change : diff.strings) {
    csv += StringsKey;
    AppendFormat(csv, ",%u,,text,", change.number);
    exports::AppendCsvField(csv, StringText(change.oldText));
    csv += ',';
    exports::AppendCsvField(csv, StringText(change.newText));
    csv += exports::LineEnd;
  }
}

// --- The page ---

constexpr std::string_view PageHead = R"(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>ZT8 比較</title>
<style>
)";

// Beside the data page's style: the changed cells, and the toggle.
constexpr std::string_view PageStyleExtra =
    R"(td.chg { background: var(--hover); font-weight: 600; }
td.chg del { color: var(--g0); text-decoration: line-through; }
td.chg ins, td.drv ins { color: var(--g2); text-decoration: none; }
td.drv { background: var(--hover); }
td.drv del { color: var(--g0); text-decoration: line-through; }
tr.same td { color: var(--muted); }
.files { margin: 6px 0 0; padding: 0; list-style: none; color: var(--muted); }
.files code { font-size: .85rem; word-break: break-all; }
.tools label { display: inline-flex; gap: 6px; align-items: center; }
)";

// Closes the style element that PageHead opens, so all style text has to be appended between the
// two.
constexpr std::string_view PageBodyStart = R"(</style>
</head>
<body>
)";

// The script stands at the end of the body, so the checkboxes already exist when it looks for
// them. Each box gives its table's id in data-table, and the script shows or hides that table's
// "same" rows. The class names, the attribute and the id have to match what PageTable writes.
constexpr std::string_view PageEnd =
    R"(<footer>zt8dump が二つの ROM イメージを比べた結果です。変わった値は「旧 → 新」で示します。</footer>
<script>
(function () {
  "use strict";
  var boxes = document.querySelectorAll("input.show-all");
  for (var i = 0; i < boxes.length; ++i) {
    boxes[i].addEventListener("change", function (event) {
      var box = event.target;
      var rows = document.getElementById(box.getAttribute("data-table"))
                     .querySelectorAll("tr.same");
      for (var r = 0; r < rows.length; ++r) rows[r].hidden = !box.checked;
    });
  }
})();
</script>
</body>
</html>
)";

// For text that may hold markup characters, such as paths and names. The page's own literals are
// appended directly, as escaping would turn their tags into visible text.
void Escaped(std::string& html, std::string_view text) {
  html += exports::EscapeHtml(text);
}

// A section's start, up to its heading's count.
void SectionStart(std::string& html, std::string_view key,
                  std::string_view label) {
  html += "<section id=\"";
  html += key;
  html += "-section\">\n<h2>";
  html += label;
  html += " <span class=\"count\">";
}

// The link to a section, in the page's header.
void SectionLink(std::string& html, std::string_view key,
                 std::string_view label) {
  html += "<a href=\"#";
  html += key;
  html += "-section\">";
  html += label;
  html += "</a>";
}

// `role` goes in as it stands, so it has to be a fixed word; the file's path is escaped. The
// digest is hex and needs no escaping.
void PageFile(std::string& html, std::string_view role, const RomInfo& info) {
  html += "<li>";
  html += role;
  html += ": <strong>";
  Escaped(html, info.file);
  html += "</strong> <code>sha1 ";
  html += DigestHex(info.romDigests).sha1;
  html += "</code></li>\n";
}

// Every record of the table, the unchanged ones hidden until the toggle
// shows them; a column per stored field and the name.
template <typename Record, std::size_t N>
void PageTable(std::string& html, const TableDiff<Record, N>& t) {
  const std::string id(t.key);
  SectionStart(html, t.key, t.label);
  AppendFormat(html, "%u / %u", t.changes.size(), t.newRecords.size());
  html += t.unit;
  html +=
      "</span></h2>\n<div class=\"tools\"><label><input type=\"checkbox\" "
      "class=\"show-all\" data-table=\"" +
      id + "\">すべて表示</label></div>\n";
  html += "<div class=\"scroll\"><table id=\"" + id + "\">\n<thead><tr>";
  // The headings in the order of the cells below: the number, then every
  // stored field, the name and each derived value of the exports, in the
  // table's order.
  html += "<th scope=\"col\">番号</th>";
  for (const Field<Record>& field : t.fields) {
    if (!PageColumn(field)) continue;
    html += "<th scope=\"col\" data-key=\"";
    Escaped(html, field.key);
    html += field.kind == FieldKind::Name ? "\" class=\"name\">" : "\">";
    Escaped(html, Label(field));
    html += "</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  std::size_t next = 0;  // the next changed record
  const std::size_t count = std::min(t.oldRecords.size(), t.newRecords.size());
  for (std::size_t r = 0; r < count; ++r) {
    const RecordChanges* changes = nullptr;
    if (next < t.changes.size() && t.changes[next].index == r) {
      changes = &t.changes[next++];
    }
    const auto changed = [&](std::size_t entry) {
      if (changes == nullptr) return false;
      for (const std::uint8_t e : changes->entries) {
        if (e == entry) return true;
      }
      return false;
    };
    const Record& before = t.oldRecords[r];
    const Record& after = t.newRecords[r];
    html += changes ? "<tr>" : "<tr class=\"same\" hidden>";
    html +=
        "<td class=\"n\">" + IndexText(static_cast<std::uint16_t>(r)) + "</td>";
    // Old → new, each text escaped.
    const auto change = [&](const std::string& was, const std::string& is) {
      html += "<del>";
      Escaped(html, was);
      html += "</del>";
      html += Arrow;
      html += "<ins>";
      Escaped(html, is);
      html += "</ins>";
    };
    for (std::size_t i = 0; i < N; ++i) {
      const Field<Record>& field = t.fields[i];
      if (!PageColumn(field)) continue;
      if (!field.Stored() && field.kind != FieldKind::Name) {
        // A derived value: old → new beside the change of a field it is
        // made from.
        bool affected = false;
        for (std::size_t s = 0; s < N && !affected; ++s) {
          affected = changed(s) && MadeFrom(field, t.fields[s].key);
        }
        html += affected ? "<td class=\"drv\">" : "<td>";
        if (affected) {
          change(DerivedText(field, before), DerivedText(field, after));
        } else {
          Escaped(html, DerivedText(field, after));
        }
        html += "</td>";
        continue;
      }
      const bool isName = field.kind == FieldKind::Name;
      const bool differs = changed(i);
      html += "<td class=\"";
      html += isName ? "name" : "n";
      if (differs) html += " chg";
      html += "\">";
      if (differs) {
        change(ValueText(field, before), ValueText(field, after));
        if (field.kind == FieldKind::Grade) {
          // Beside the grades, their marks.
          html += " <small>";
          change(exports::ResistanceMark(
                     static_cast<std::uint8_t>(field.get(before))),
                 exports::ResistanceMark(
                     static_cast<std::uint8_t>(field.get(after))));
          html += "</small>";
        }
      } else {
        Escaped(html, ValueText(field, after));
      }
      html += "</td>";
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n</table></div>\n</section>\n";
}

// The listed strings (those whose change no record's name shows): number,
// old, new.
void PageStrings(std::string& html, const RomDiff& diff) {
  SectionStart(html, StringsKey, StringsLabel);
  AppendFormat(html, "%u 個", diff.strings.size());
  html += "</span></h2>\n";
  if (!diff.strings.empty()) {
    html += "<div class=\"scroll\"><table id=\"";
    html += StringsKey;
    html +=
        "\">\n<thead><tr><th scope=\"col\">番号</th><th "
        "scope=\"col\">旧</th><th scope=\"col\">新</th></tr></thead>\n"
        "<tbody>\n";
    for (const StringChange& change : diff.strings) {
      AppendFormat(html, "<tr><td class=\"n\">%u</td><td class=\"chg\"><del>",
                   change.number);
      Escaped(html, StringText(change.oldText));
      html += "</del></td><td class=\"chg\"><ins>";
      Escaped(html, StringText(change.newText));
      html += "</ins></td></tr>\n";
    }
    html += "</tbody>\n</table></div>\n";
  }
  html += "</section>\n";
}

void PageOtherBytes(std::string& html, const RomDiff& diff) {
  const OtherBytes& other = diff.otherBytes;
  SectionStart(html, OtherKey, OtherLabel);
  AppendFormat(html, "%u 箇所 %u バイト", other.ranges, other.bytes);
  html += "</span></h2>\n<p>";
  if (diff.sizeChanged) {
    AppendFormat(html, "サイズが変わりました: %u → %u バイト。", diff.oldSize,
                 diff.newSize);
  } else {
    html += "サイズは同じです。";
  }
  html += "</p>\n";
  if (!other.first.empty()) {
    html +=
        "<div class=\"scroll\"><table id=\"other\">\n<thead><tr><th "
        "scope=\"col\">ROM オフセット</th><th scope=\"col\">バイト数</th>"
        "</tr></thead>\n<tbody>\n";
    for (const ByteRange& range : other.first) {
      AppendFormat(html, "<tr><td class=\"n\">0x%06X</td><td class=\"n\">%u",
                   range.offset, range.length);
      html += "</td></tr>\n";
    }
    html += "</tbody>\n</table></div>\n";
  }
  html += "</section>\n";
}

}  // namespace

std::string RenderChangeLines(const RomDiff& diff) {
  TextBuilder out(ChangeLinesRoom(diff));
  PutChangeLines(out, diff);
  return out.Take();
}

std::string RenderDiffTotals(const DiffFiles& files, const RomDiff& diff) {
  std::string text;
  AppendFormat(text,
               "totals: monsters %u, items %u, fields %u, strings %u, other "
               "bytes %u in %u run(s), size ",
               diff.monsters.size(), diff.items.size(),
               FieldCount(diff.monsters) + FieldCount(diff.items),
               diff.strings.size(), diff.otherBytes.bytes,
               diff.otherBytes.ranges);
  if (diff.sizeChanged) {
    AppendFormat(text, "%u → %u\n", diff.oldSize, diff.newSize);
  } else {
    text += "same\n";
  }
  for (const auto& [role, info] :
       {std::pair<std::string_view, const RomInfo*>{"old", &files.oldFile},
        {"new", &files.newFile}}) {
    text += role;
    text += " romHashes.sha1 ";
    text += DigestHex(info->romDigests).sha1;
    text += ' ';
    text += info->file;
    text += '\n';
  }
  return text;
}

std::string RenderDiffText(const DiffFiles& files, const RomDiff& diff) {
  const std::string totals = RenderDiffTotals(files, diff);
  TextBuilder out(ChangeLinesRoom(diff) + OnlyUnlistedLine.size() + 1 +
                  totals.size());
  PutChangeLines(out, diff);
  if (diff.OnlyUnlistedDiffer()) {
    out.Append(OnlyUnlistedLine);
    out.Append('\n');
  }
  out.Append(totals);
  return out.Take();
}

std::string RenderDiffJson(const DiffFiles& files, const RomDiff& diff) {
  TextBuilder out(4096);
  JsonWriter json(out);
  json.BeginObject();
  JsonFile(json, "old", files.oldFile);
  JsonFile(json, "new", files.newFile);
  JsonTable(json, Monsters(diff));
  JsonTable(json, Items(diff));
  JsonStrings(json, diff);
  json.Key("otherBytes");
  json.BeginObject();
  json.Key("ranges");
  json.Number(diff.otherBytes.ranges);
  json.Key("bytes");
  json.Number(diff.otherBytes.bytes);
  json.Key("first");
  json.BeginArray();
  for (const ByteRange& range : diff.otherBytes.first) {
    json.BeginObject();
    json.Key("offset");
    json.Number(range.offset);
    json.Key("length");
    json.Number(range.length);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.Key("sizeChanged");
  json.Bool(diff.sizeChanged);
  json.EndObject();
  out.Append('\n');
  return out.Take();
}

std::string RenderDiffCsv(const RomDiff& diff) {
  std::string csv(exports::ByteOrderMark);
  csv += "table,index,name,field,old,new";
  csv += exports::LineEnd;
  CsvRows(csv, Monsters(diff));
  CsvRows(csv, Items(diff));
  CsvStrings(csv, diff);
  return csv;
}

std::string RenderDiffHtml(const DiffFiles& files, const RomDiff& diff) {
  std::string html;
  html.reserve(64 * 1024);
  html += PageHead;
  html += exports::PageStyle;
  html += PageStyleExtra;
  html += PageBodyStart;
  html += "<header class=\"page\">\n<h1>ZT8 比較</h1>\n<ul class=\"files\">\n";
  PageFile(html, "旧", files.oldFile);
  PageFile(html, "新", files.newFile);
  html += "</ul>\n<p>";
  AppendFormat(html,
               "変わったもの: モンスター %u 体・アイテム %u 個・項目 %u・"
               "文字列 %u 個・その他のバイト %u 箇所 %u バイト",
               diff.monsters.size(), diff.items.size(),
               FieldCount(diff.monsters) + FieldCount(diff.items),
               diff.strings.size(), diff.otherBytes.ranges,
               diff.otherBytes.bytes);
  if (diff.sizeChanged) html += "・サイズ";
  html += "</p>\n";
  if (diff.OnlyUnlistedDiffer()) {
    html += "<p>";
    html += OnlyUnlistedLine;
    html += "</p>\n";
  }
  // The sections, and a link to each in the order they come.
  const auto monsters = Monsters(diff);
  const auto items = Items(diff);
  html += "<nav class=\"jump\">";
  SectionLink(html, monsters.key, monsters.label);
  SectionLink(html, items.key, items.label);
  SectionLink(html, StringsKey, StringsLabel);
  SectionLink(html, OtherKey, OtherLabel);
  html += "</nav>\n</header>\n<main>\n";
  PageTable(html, monsters);
  PageTable(html, items);
  PageStrings(html, diff);
  PageOtherBytes(html, diff);
  html += "</main>\n";
  html += PageEnd;
  return html;
}

}  // namespace zt8
