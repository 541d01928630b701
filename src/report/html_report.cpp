/*
 * Builds the whole HTML page in a TextBuilder: a fixed head, the style sheet, a heading with the
 * record counts, the two tables and a fixed end that holds the script. The columns of each table
 * are worked out at compile time from its field table, so a change to a field's appearance flags
 * changes the page without a change here. The row loop then calls one cell function per column,
 * which picks the markup by the field's kind. The script finds its way by the ids, classes and
 * data attributes written with the cells, so the markup and the script have to change together.
 */
#include "report/html_report.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "model/fields.h"
#include "report/export_fields.h"
#include "report/labels.h"
#include "report/page_style.h"
#include "report/report_format.h"
#include "report/table_walk.h"
#include "report/text_builder.h"
#include "report/utf8.h"

namespace zt8 {
namespace {

// Ends inside an open style element, so the style sheet has to follow directly, and PageBodyStart
// after it to close the element.
constexpr std::string_view PageHead = R"(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>ZT8 データ一覧</title>
<style>
)";

constexpr std::string_view PageBodyStart = R"(</style>
</head>
<body>
)";

// The script expects each table of class data to have one tbody, a button in each header cell, a
// cell of class name in each row, and elements whose ids are the table's id plus -count and
// -filter. Sorting moves the existing rows, and equal keys keep the order they had before the
// click in both directions. The filter compares text folded by NFKC and lower case, so full-width
// and half-width forms of a letter match.
constexpr std::string_view PageEnd =
    R"(<footer>zt8dump が ROM イメージから書き出したデータです。見出しをクリックするとその列で並べ替え、もう一度クリックすると逆順になります。</footer>
<script>
(function () {
  "use strict";
  var collator = new Intl.Collator("ja", { numeric: true });
  function fold(text) {
    return text.normalize("NFKC").toLowerCase();
  }
  function sortKey(cell, numeric) {
    var value = cell.hasAttribute("data-v") ? cell.getAttribute("data-v")
                                            : cell.textContent;
    return numeric ? Number(value) : value;
  }
  function showCount(table) {
    var rows = table.tBodies[0].rows, shown = 0;
    for (var i = 0; i < rows.length; ++i) if (!rows[i].hidden) ++shown;
    var count = document.getElementById(table.id + "-count");
    count.textContent = (shown === rows.length ? "" : shown + " / ") +
        rows.length + count.getAttribute("data-unit");
  }
  function sortBy(table, header, column) {
    var ascending = header.getAttribute("aria-sort") !== "ascending";
    var headers = table.tHead.rows[0].cells;
    for (var h = 0; h < headers.length; ++h) {
      headers[h].removeAttribute("aria-sort");
    }
    header.setAttribute("aria-sort", ascending ? "ascending" : "descending");
    var numeric = header.getAttribute("data-type") === "number";
    var body = table.tBodies[0];
    var rows = Array.prototype.map.call(body.rows, function (row, i) {
      return { row: row, key: sortKey(row.cells[column], numeric), at: i };
    });
    rows.sort(function (a, b) {
      var order = numeric ? a.key - b.key : collator.compare(a.key, b.key);
      return (ascending ? order : -order) || a.at - b.at;
    });
    var sorted = document.createDocumentFragment();
    rows.forEach(function (entry) { sorted.appendChild(entry.row); });
    body.appendChild(sorted);
  }
  Array.prototype.forEach.call(
      document.querySelectorAll("table.data"), function (table) {
    var headers = table.tHead.rows[0].cells;
    Array.prototype.forEach.call(headers, function (header, column) {
      header.querySelector("button").addEventListener("click", function () {
        sortBy(table, header, column);
      });
    });
    var filter = document.getElementById(table.id + "-filter");
    filter.parentNode.hidden = false;
    filter.addEventListener("input", function () {
      var wanted = fold(filter.value.trim());
      Array.prototype.forEach.call(table.tBodies[0].rows, function (row) {
        row.hidden = wanted !== "" &&
            fold(row.querySelector("td.name").textContent).indexOf(wanted) < 0;
      });
      showCount(table);
    });
  });
})();
</script>
</body>
</html>
)";

// The page's columns of a table: the entries shown on the page, in the
// table's order, but with the name right after the record's number, where
// a reader looks for it first.
template <typename Record, std::size_t N>
constexpr std::size_t PageColumnCount(
    const std::array<Field<Record>, N>& table) {
  // Gives the length of the array that PageColumns fills, so both have to select entries by the
  // same test.
  std::size_t count = 0;
  for (const Field<Record>& field : table) {
    if ((field.appearance & OnPage) != 0) ++count;
  }
  return count;
}

// Gives positions in the field table, not copies of its entries. With the number at 0, the name at
// 3 and five entries all shown, the loop sets places 0, 2, 3 and 4 to 0, 1, 2 and 4, and the name
// then goes into place 1: 0, 3, 1, 2, 4.
template <std::size_t C, typename Record, std::size_t N>
constexpr std::array<std::size_t, C> PageColumns(
    const std::array<Field<Record>, N>& table) {
  std::array<std::size_t, C> columns{};
  std::size_t count = 0;
  // N is no valid position and stands for "no name found yet".
  std::size_t name = N;
  for (std::size_t i = 0; i < N; ++i) {
    if ((table[i].appearance & OnPage) == 0) continue;
    if (table[i].kind == FieldKind::Name) {
      name = i;
      continue;
    }
    columns[count++] = i;
    if (table[i].kind == FieldKind::Index && name == N) {
      ++count;  // the name's place, filled below
    }
  }
  // Both uses of this function initialise constexpr variables, so reaching the throw stops the
  // build; nothing is thrown at run time.
  if (name == N || table[columns[0]].kind != FieldKind::Index) {
    throw "a page table starts with the number and the name";
  }
  columns[1] = name;
  return columns;
}

// Constants at namespace scope, because Table takes them as template arguments by reference and
// needs each position as a constant to pick the cell function.
constexpr auto MonsterPage =
    PageColumns<PageColumnCount(MonsterFields)>(MonsterFields);
constexpr auto ItemPage = PageColumns<PageColumnCount(ItemFields)>(ItemFields);

// Whether a column sorts by number: the cells of these kinds are numbers,
// or carry one as their sort key.
constexpr bool SortsByNumber(FieldKind kind) {
  // For the kinds listed, the script applies Number() to the cell's data-v, or to its text when it
  // has none. A kind whose cell gives no number there would get NaN as its key and no usable
  // order. The other kinds are compared as Japanese text.
  switch (kind) {
    case FieldKind::Number:
    case FieldKind::Grade:
    case FieldKind::ClassMask:
    case FieldKind::Action:
    case FieldKind::Animation:
    case FieldKind::Index:
    case FieldKind::SellingPrice:
    case FieldKind::Flag:
      return true;
    default:
      return false;
  }
}

void AppendNumber(TextBuilder& html, unsigned long value) {
  html.Number(value);
}

// Has to test for the same five characters that exports::EscapeHtml replaces, or one of them would
// reach the page unescaped. Testing single bytes is enough in UTF-8, where the bytes of a
// multi-byte character are all 0x80 or above.
bool NeedsEscape(std::string_view text) {
  // One pass without a branch a byte (as exports::NeedsCsvQuotes).
  unsigned special = 0;
  for (const char c : text) {
    special |= static_cast<unsigned>((c == '&') | (c == '<') | (c == '>') |
                                     (c == '"') | (c == '\''));
  }
  return special != 0;
}

void AppendEscaped(TextBuilder& html, std::string_view text) {
  if (NeedsEscape(text)) {
    html.Append(exports::EscapeHtml(text));
  } else {
    html.Append(text);  // the common case: nothing to replace
  }
}

// A name, converted to UTF-8 where it goes.
void AppendName(TextBuilder& html, const Name& name) {
  // The text returned lies in the builder's own spare room and is not part of the page until it is
  // committed, so nothing may be appended before the decision below.
  const std::string_view text = exports::PutName(html, name);
  if (NeedsEscape(text)) {
    // EscapeHtml returns a string of its own before Append starts writing, so its source can be
    // overwritten here.
    html.Append(exports::EscapeHtml(text));  // over the unescaped text
  } else {
    html.Commit(text.size());
  }
}

// A number cell; its text is its sort key.
void NumberCell(TextBuilder& html, unsigned long value) {
  constexpr std::string_view open = "<td class=\"n\">";
  constexpr std::string_view close = "</td>";
  // Put and PutNumber get only a pointer and cannot check the room left, so the longest possible
  // cell is asked for in advance. A piece added to the cell has to be added to this sum too.
  char* at = html.Room(open.size() + TextBuilder::MaxDigits + close.size());
  at = TextBuilder::Put(at, open);
  at = TextBuilder::PutNumber(at, value);
  html.CommitAt(TextBuilder::Put(at, close));
}

void TextCell(TextBuilder& html, std::string_view text,
              std::string_view cellClass = {}) {
  // Only the text is escaped; the class goes into the attribute as it is and has to be a plain
  // name.
  if (cellClass.empty()) {
    html.Append("<td>");
  } else {
    html.Append("<td class=\"");
    html.Append(cellClass);
    html.Append("\">");
  }
  AppendEscaped(html, text);
  html.Append("</td>");
}

// A cell of label text: the labels hold nothing to escape
// (labels::LabelsArePlain), so it is written as it is.
void PlainCell(TextBuilder& html, std::string_view text,
               std::string_view cellClass = {}) {
  if (cellClass.empty()) {
    html.Append("<td>");
  } else {
    html.Append("<td class=\"");
    html.Append(cellClass);
    html.Append("\">");
  }
  html.Append(text);
  html.Append("</td>");
}

// The cells of the four resistance grades, whole: the mark in its class,
// the grade as the sort key.
const std::array<std::string, 4>& GradeCells() {
  // Made on the first call and kept, so that a row only copies finished cells. Grade 2, for
  // example, gets the classes r and g2, the sort key 2 and the third mark.
  static const std::array<std::string, 4> cells = [] {
    std::array<std::string, 4> made;
    for (std::size_t g = 0; g < made.size(); ++g) {
      made[g] = "<td class=\"r g" + std::to_string(g) + "\" data-v=\"" +
                std::to_string(g) + "\">" + std::string(labels::GradeMarks[g]) +
                "</td>";
    }
    return made;
  }();
  return cells;
}

// The texts made of several fields of an item.
std::string StatBonusText(const ItemRecord& item) {
  return exports::StatBonusText(item.statType, item.statValue);
}
// Cell is compiled for both record types with all its cases, so a monster needs this overload even
// though it has no such text.
std::string StatBonusText(const MonsterRecord&) { return {}; }
void AppendTags(TextBuilder& html, const ItemRecord& item) {
  exports::AppendItemTags(html, item);
}
void AppendTags(TextBuilder&, const MonsterRecord&) {}

// The record's number as "0x%03X" writes it: upper-case hexadecimal digits,
// at least three.
void AppendHexNumber(TextBuilder& html, std::uint32_t value) {
  // Eight digits hold the largest 32-bit value, FFFFFFFF. to_chars writes no terminating NUL, so
  // the length comes from the pointer it returns.
  char digits[8] = {};
  const auto count = static_cast<std::size_t>(
      std::to_chars(digits, digits + 8, value, 16).ptr - digits);
  for (std::size_t i = 0; i < count; ++i) {
    if (digits[i] >= 'a') digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
  }
  html.Append("0x");
  // There is at least one digit, even for zero, so two zeros are the most ever needed. 26 becomes
  // 1a, then 1A, and is written as 0x01A; 4660 has four digits and is written as 0x1234.
  if (count < 3) html.Append(std::string_view("00", 3 - count));
  html.Append(std::string_view(digits, count));
}

// The cell of entry C of the table for a record.
template <const auto& Table, std::size_t C, typename Record>
void Cell(TextBuilder& html, const Record& record) {
  // The entry is a compile-time constant, so each instantiation serves a single column and its
  // switch has a single outcome.
  constexpr const Field<Record>& field = Table[C];
  // The stored value, or the one a derived entry is made from; none for a
  // name.
  const auto value = [&record] { return field.get(record); };
  switch (field.kind) {
    case FieldKind::Index: {
      html.Append("<td class=\"n\" data-v=\"");
      AppendNumber(html, value());
      html.Append("\">");
      AppendHexNumber(html, value());
      html.Append("</td>");
      return;
    }
    // The filter of the script reads the cell of this class in each row.
    case FieldKind::Name:
      html.Append("<td class=\"name\">");
      AppendName(html, field.text(record));
      html.Append("</td>");
      return;
    // Left without the class name, so that filtering the monsters looks at their own names and not
    // at the items they drop.
    case FieldKind::DropItemName:
      html.Append("<td>");
      AppendName(html, field.text(record));
      html.Append("</td>");
      return;
    case FieldKind::Grade:
      if (value() < GradeCells().size()) {
        html.Append(GradeCells()[value()]);  // the whole cell, made once
      } else {
        // A grade above 3 has no mark; the cell stays empty but keeps the value as its sort key,
        // so the row still sorts by it.
        html.Append("<td class=\"r\" data-v=\"");
        AppendNumber(html, value());
        html.Append("\"></td>");
      }
      return;
    // Reads Table[C + 1], the next entry of the field table and not the next column of the page,
    // so the animation has to stay directly behind its action there. Action 7 with animation 12
    // shows 007 and ani:12, with 7 as the sort key.
    case FieldKind::Action: {  // with the animation, the entry after it
      constexpr std::string_view open = "<td class=\"n\" data-v=\"";
      constexpr std::string_view shown = "\">";
      constexpr std::string_view animation = " <small>ani:";
      constexpr std::string_view close = "</small></td>";
      // Three numbers are written: the sort key, the action shown and the animation.
      char* at = html.Room(open.size() + shown.size() + animation.size() +
                           close.size() + 3 * TextBuilder::MaxDigits);
      at = TextBuilder::Put(at, open);
      at = TextBuilder::PutNumber(at, value());
      at = TextBuilder::Put(at, shown);
      // For 45 the three digits are 45 / 100 = 0, 45 / 10 % 10 = 4 and 45 % 10 = 5, giving 045.
      if (value() < 1000) {  // zero-padded to three digits, as %03u writes it
        at = TextBuilder::Put(at, static_cast<char>('0' + value() / 100));
        at = TextBuilder::Put(at, static_cast<char>('0' + value() / 10 % 10));
        at = TextBuilder::Put(at, static_cast<char>('0' + value() % 10));
      } else {
        at = TextBuilder::PutNumber(at, value());
      }
      at = TextBuilder::Put(at, animation);
      at = TextBuilder::PutNumber(at, Table[C + 1].get(record));
      html.CommitAt(TextBuilder::Put(at, close));
      return;
    }
    // A category without a label gives an empty cell.
    case FieldKind::CategoryLabel:
      PlainCell(html, exports::CategoryLabel(static_cast<std::uint8_t>(value()))
                          .value_or(""));
      return;
    case FieldKind::StatLabel:
      TextCell(
          html,
          exports::StatLabel(static_cast<std::uint8_t>(value())).value_or(""));
      return;
    case FieldKind::ClassList:
      html.Append("<td>");
      exports::AppendClassMask(html, static_cast<std::uint16_t>(value()));
      html.Append("</td>");
      return;
    case FieldKind::Gender:
      PlainCell(html, exports::GenderWord(static_cast<std::uint8_t>(value())));
      return;
    case FieldKind::StatBonus:
      PlainCell(html, StatBonusText(record));
      return;
    case FieldKind::Tags:  // label texts: nothing to escape
      html.Append("<td class=\"tags\">");
      AppendTags(html, record);
      html.Append("</td>");
      return;
    // The stored or derived number is shown in decimal; a class mask appears here as its number,
    // while ClassList spells it out.
    case FieldKind::Flag:
    case FieldKind::Number:
    case FieldKind::ClassMask:
    case FieldKind::Animation:
    case FieldKind::SellingPrice:
      NumberCell(html, value());
      return;
  }
}

// The heading, the filter box (shown by the script), the table's head and
// one row per record.
template <const auto& Fields, const auto& Columns, typename Record>
void Table(TextBuilder& html, std::string_view id, std::string_view title,
           std::string_view unit, std::span<const Record> records) {
  const auto& table = Fields;
  const auto& columns = Columns;
  // The id is the stem of the section, heading, count and filter ids, so it has to differ between
  // the tables of the page. Id, title, unit and the column headings are written without escaping
  // and have to be free of HTML's special characters.
  html.Append("<section id=\"");
  html.Append(id);
  html.Append("-section\" aria-labelledby=\"");
  html.Append(id);
  html.Append("-heading\">\n<h2 id=\"");
  html.Append(id);
  html.Append("-heading\">");
  html.Append(title);
  html.Append(" <span class=\"count\" id=\"");
  html.Append(id);
  html.Append("-count\" data-unit=\"");
  html.Append(unit);
  html.Append("\" aria-live=\"polite\">");
  // The same text that the script's showCount writes when no row is hidden: the number followed by
  // the unit.
  AppendNumber(html, records.size());
  html.Append(unit);
  // Hidden until the script removes the attribute, so a browser that runs no scripts shows no box
  // that does nothing.
  html.Append("</span></h2>\n<div class=\"tools\" hidden><label for=\"");
  html.Append(id);
  html.Append("-filter\">名前で絞り込み</label><input type=\"search\" id=\"");
  html.Append(id);
  html.Append("-filter\" autocomplete=\"off\" placeholder=\"名前の一部\">");
  html.Append("<span class=\"hint\">見出しのクリックで並べ替え</span></div>\n");
  html.Append("<div class=\"scroll\"><table class=\"data\" id=\"");
  html.Append(id);
  html.Append("\">\n<thead><tr>");
  // Walks the same column list as the rows below; the script uses a header's position to find the
  // cell to sort by.
  for (const std::size_t c : columns) {
    html.Append("<th scope=\"col\"");
    if (SortsByNumber(table[c].kind)) html.Append(" data-type=\"number\"");
    if (table[c].kind == FieldKind::Name) html.Append(" class=\"name\"");
    html.Append("><button type=\"button\">");
    html.Append(table[c].heading);
    html.Append("</button></th>");
  }
  html.Append("</tr></thead>\n<tbody>\n");
  for (const Record& record : records) {
    html.Append("<tr>");
    // Each place arrives as a type of its own with the number in its value member, because Cell
    // needs the column as a template argument, which a plain loop variable could not be.
    ForEachPlace<Columns.size()>([&](auto place) {
      Cell<Fields, Columns[decltype(place)::value]>(html, record);
    });
    html.Append("</tr>\n");
  }
  html.Append("</tbody>\n</table></div>\n</section>\n");
}

}  // namespace

void RenderHtmlReport(std::span<const MonsterRecord> monsters,
                      std::span<const ItemRecord> items, TextBuilder& html) {
  // Adds to whatever the builder already holds. These three pieces open and close the style
  // element between them and have to keep this order.
  html.Append(PageHead);
  html.Append(exports::PageStyle);
  html.Append(PageBodyStart);
  html.Append(
      "<header class=\"page\">\n<h1>ZT8 データ一覧</h1>\n<p>モンスター ");
  html.Number(monsters.size());
  html.Append(" 体・アイテム ");
  html.Number(items.size());
  html.Append(
      " 個</p>\n<nav class=\"jump\"><a href=\"#monsters-section\">モンスター"
      "</a><a href=\"#items-section\">アイテム</a></nav>\n</header>\n<main>\n");
  // The ids given here are the ones the jump links above point to, with -section added.
  Table<MonsterFields, MonsterPage>(html, "monsters", "モンスター", " 体",
                                    monsters);
  Table<ItemFields, ItemPage>(html, "items", "アイテム", " 個", items);
  html.Append("</main>\n");
  // The script inside runs as soon as it is parsed, so it has to come after the tables it looks
  // up.
  html.Append(PageEnd);
}

// The size estimate grows with the records: 100 monsters and 200 items ask for 220000 + 100000
// bytes on top of the fixed parts.
std::string RenderHtmlReport(std::span<const MonsterRecord> monsters,
                             std::span<const ItemRecord> items) {
  // The room a monster's row and an item's take, about.
  TextBuilder html(PageHead.size() + exports::PageStyle.size() +
                   PageBodyStart.size() + PageEnd.size() +
                   monsters.size() * 2200 + items.size() * 500);
  RenderHtmlReport(monsters, items, html);
  return html.Take();
}

}  // namespace zt8
