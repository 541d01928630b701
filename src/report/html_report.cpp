#include "report/html_report.h"

#include <string_view>

#include "report/export_fields.h"
#include "report/report_format.h"

namespace zt8 {
namespace {

constexpr std::string_view PageStart = R"(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>ZT8 データ一覧</title>
<style>
:root {
  color-scheme: light dark;
  --text: #1d2330; --muted: #5b6475; --back: #f4f5f8; --card: #ffffff;
  --line: #dde1e8; --head: #e9ecf3; --stripe: #f8f9fc; --hover: #fff6d9;
  --accent: #2f5fb3; --g0: #b42318; --g1: #a15c00; --g2: #1f7a3a; --g3: #1d4ed8;
}
@media (prefers-color-scheme: dark) {
  :root {
    --text: #e6e9ef; --muted: #a3abba; --back: #14171d; --card: #1c2028;
    --line: #323846; --head: #262b36; --stripe: #20242d; --hover: #3a3420;
    --accent: #8fb4ff; --g0: #ff8a80; --g1: #ffc266; --g2: #7ddc9a; --g3: #8fb4ff;
  }
}
* { box-sizing: border-box; }
body {
  margin: 0; background: var(--back); color: var(--text);
  font: 15px/1.5 system-ui, -apple-system, "Segoe UI", "Hiragino Sans",
    "Noto Sans CJK JP", "Yu Gothic UI", Meiryo, sans-serif;
}
header.page { padding: 20px 16px 8px; max-width: 1400px; margin: 0 auto; }
header.page h1 { margin: 0 0 4px; font-size: 1.6rem; letter-spacing: .02em; }
header.page p { margin: 0; color: var(--muted); }
nav.jump { margin-top: 10px; display: flex; gap: 8px; flex-wrap: wrap; }
nav.jump a {
  color: var(--accent); text-decoration: none; border: 1px solid var(--line);
  background: var(--card); border-radius: 999px; padding: 2px 12px;
}
main { max-width: 1400px; margin: 0 auto; padding: 0 16px 24px; }
section {
  background: var(--card); border: 1px solid var(--line); border-radius: 10px;
  margin: 16px 0; padding: 14px 14px 10px;
}
section h2 { margin: 0 0 8px; font-size: 1.25rem; display: flex;
  align-items: baseline; gap: 10px; flex-wrap: wrap; }
.count { font-size: .9rem; font-weight: normal; color: var(--muted); }
.tools { display: flex; align-items: center; gap: 8px; margin: 0 0 10px;
  flex-wrap: wrap; }
.tools input {
  font: inherit; padding: 4px 10px; min-width: 14em; max-width: 100%;
  border: 1px solid var(--line); border-radius: 6px; background: var(--back);
  color: var(--text);
}
.tools[hidden] { display: none; }
.hint { color: var(--muted); font-size: .85rem; }
.scroll { overflow: auto; max-height: 78vh; border: 1px solid var(--line);
  border-radius: 6px; }
table { border-collapse: separate; border-spacing: 0; font-size: .88rem;
  font-variant-numeric: tabular-nums; }
th, td { padding: 3px 8px; border-bottom: 1px solid var(--line);
  white-space: nowrap; }
td.n, thead th[data-type="number"] { text-align: right; }
thead th {
  position: sticky; top: 0; z-index: 2; background: var(--head);
  text-align: left; font-weight: 600; vertical-align: bottom;
  border-bottom: 2px solid var(--line);
}
thead th button {
  font: inherit; color: inherit; background: none; border: 0; padding: 0;
  cursor: pointer; text-align: inherit; white-space: nowrap;
}
thead th button:focus-visible { outline: 2px solid var(--accent);
  outline-offset: 2px; }
thead th[aria-sort="ascending"] button::after { content: " ▲"; color: var(--accent); }
thead th[aria-sort="descending"] button::after { content: " ▼"; color: var(--accent); }
tbody tr:nth-child(even) td { background: var(--stripe); }
tbody tr:hover td { background: var(--hover); }
td { background: var(--card); }
.name { position: sticky; left: 0; z-index: 1; font-weight: 600;
  border-right: 1px solid var(--line); }
thead th.name { z-index: 3; }
.g0 { color: var(--g0); } .g1 { color: var(--g1); }
.g2 { color: var(--g2); } .g3 { color: var(--g3); font-weight: 700; }
td.r { text-align: center; }
small { color: var(--muted); }
td:empty::after { content: "—"; color: var(--muted); }
footer { max-width: 1400px; margin: 0 auto; padding: 0 16px 24px;
  color: var(--muted); font-size: .85rem; }
@media (max-width: 600px) {
  header.page h1 { font-size: 1.3rem; }
  main { padding: 0 6px 16px; }
  section { padding: 10px 8px 6px; border-radius: 8px; }
  .scroll { max-height: 70vh; }
  .tools input { min-width: 0; flex: 1; }
}
</style>
</head>
<body>
)";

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

struct Column {
  std::string_view title;
  bool number;
  bool name = false;
};

void AppendHex(std::string& html, unsigned value) {
  std::string sjis;  // ASCII only
  AppendFormat(sjis, "0x%03X", value);
  html += sjis;
}

// A number cell; its text is its sort key.
void NumberCell(std::string& html, unsigned long value) {
  html += "<td class=\"n\">";
  html += std::to_string(value);
  html += "</td>";
}

void TextCell(std::string& html, std::string_view text,
              std::string_view cellClass = {}) {
  html += cellClass.empty() ? "<td>" : "<td class=\"";
  if (!cellClass.empty()) {
    html += cellClass;
    html += "\">";
  }
  html += exports::EscapeHtml(text);
  html += "</td>";
}

void IndexCell(std::string& html, unsigned index) {
  html += "<td class=\"n\" data-v=\"";
  html += std::to_string(index);
  html += "\">";
  AppendHex(html, index);
  html += "</td>";
}

// The heading, the filter box (shown by the script) and the table's head.
void TableStart(std::string& html, std::string_view id, std::string_view title,
                std::size_t count, std::string_view unit,
                std::initializer_list<Column> columns) {
  const std::string countText = std::to_string(count) + std::string(unit);
  html += "<section id=\"";
  html += id;
  html += "-section\" aria-labelledby=\"";
  html += id;
  html += "-heading\">\n<h2 id=\"";
  html += id;
  html += "-heading\">";
  html += title;
  html += " <span class=\"count\" id=\"";
  html += id;
  html += "-count\" data-unit=\"";
  html += unit;
  html += "\" aria-live=\"polite\">";
  html += countText;
  html += "</span></h2>\n<div class=\"tools\" hidden><label for=\"";
  html += id;
  html += "-filter\">名前で絞り込み</label><input type=\"search\" id=\"";
  html += id;
  html += "-filter\" autocomplete=\"off\" placeholder=\"名前の一部\">";
  html += "<span class=\"hint\">見出しのクリックで並べ替え</span></div>\n";
  html += "<div class=\"scroll\"><table class=\"data\" id=\"";
  html += id;
  html += "\">\n<thead><tr>";
  for (const Column& column : columns) {
    html += "<th scope=\"col\"";
    if (column.number) html += " data-type=\"number\"";
    if (column.name) html += " class=\"name\"";
    html += "><button type=\"button\">";
    html += column.title;
    html += "</button></th>";
  }
  html += "</tr></thead>\n<tbody>\n";
}

void TableEnd(std::string& html) {
  html += "</tbody>\n</table></div>\n</section>\n";
}

void MonsterTable(std::span<const MonsterRecord> monsters, std::string& html) {
  TableStart(html, "monsters", "モンスター", monsters.size(), " 体",
             {{"番号", true},
              {"名前", false, true},
              {"名前ID", true},
              {"Lv", true},
              {"経験値", true},
              {"ゴールド", true},
              {"最大出現数", true},
              {"攻撃力", true},
              {"守備力", true},
              {"すばやさ", true},
              {"最大ＨＰ", true},
              {"最大ＭＰ", true},
              {"知能", true},
              {"パターン", true},
              {"回避率", true},
              {"行動回数", true},
              {"自然回復", true},
              {"集中攻撃", true},
              {"ドロップ番号", true},
              {"ドロップアイテム名", false},
              {"ドロップ確率", true},
              {"炎", true},
              {"氷", true},
              {"バ", true},
              {"デ", true},
              {"死", true},
              {"砕", true},
              {"眠", true},
              {"封", true},
              {"減", true},
              {"幻", true},
              {"吸", true},
              {"乱", true},
              {"遅", true},
              {"光", true},
              {"パレット番号", true},
              {"グラフィック番号", true},
              {"行動１", true},
              {"行動２", true},
              {"行動３", true},
              {"行動４", true},
              {"行動５", true},
              {"行動６", true},
              {"行動７", true},
              {"行動８", true}});
  for (const MonsterRecord& m : monsters) {
    html += "<tr>";
    IndexCell(html, m.index);
    TextCell(html, exports::NameText(m.name), "name");
    for (const unsigned long value :
         {0UL + m.nameId, 0UL + m.level, 0UL + m.experience, 0UL + m.gold,
          0UL + m.maxAppearance, 0UL + m.attack, 0UL + m.defense,
          0UL + m.agility, 0UL + m.maxHp, 0UL + m.maxMp, 0UL + m.intelligence,
          0UL + m.pattern, 0UL + m.evasion, 0UL + m.actionCount,
          0UL + m.naturalRecovery, 0UL + m.focusAttack, 0UL + m.dropItemId}) {
      NumberCell(html, value);
    }
    TextCell(html, exports::NameText(m.dropItemName));
    NumberCell(html, m.dropRate);
    for (const std::uint8_t grade : m.resistances) {
      html += "<td class=\"r";
      if (grade < 4) {
        html += " g";
        html += static_cast<char>('0' + grade);
      }
      html += "\" data-v=\"";
      html += std::to_string(grade);
      html += "\">";
      html += exports::ResistanceMark(grade);
      html += "</td>";
    }
    NumberCell(html, m.paletteNumber);
    NumberCell(html, m.graphicNumber);
    for (std::size_t k = 0; k < ActionCount; ++k) {
      std::string action;  // ASCII only
      AppendFormat(action, "%03u", unsigned{m.actions[k]});
      html += "<td class=\"n\" data-v=\"";
      html += std::to_string(m.actions[k]);
      html += "\">";
      html += action;
      html += " <small>ani:";
      html += std::to_string(m.actionAnims[k]);
      html += "</small></td>";
    }
    html += "</tr>\n";
  }
  TableEnd(html);
}

void ItemTable(std::span<const ItemRecord> items, std::string& html) {
  TableStart(html, "items", "アイテム", items.size(), " 個",
             {{"番号", true},
              {"名前", false, true},
              {"名前ID", true},
              {"種類", false},
              {"上昇能力", false},
              {"装備可能", false},
              {"使用可能", false},
              {"特性", false},
              {"買値", true},
              {"売値", true}});
  for (const ItemRecord& i : items) {
    html += "<tr>";
    IndexCell(html, i.index);
    TextCell(html, exports::NameText(i.name), "name");
    NumberCell(html, i.nameId);
    TextCell(html, exports::CategoryLabel(i.category).value_or(""));
    TextCell(html, exports::StatBonusText(i.statType, i.statValue));
    TextCell(html, exports::ClassMaskText(i.equipMask));
    TextCell(html, exports::ClassMaskText(i.useMask));
    TextCell(html, exports::ItemTags(i), "tags");
    NumberCell(html, i.price);
    NumberCell(html, exports::SellingPrice(i));
    html += "</tr>\n";
  }
  TableEnd(html);
}

}  // namespace

std::string RenderHtmlReport(std::span<const MonsterRecord> monsters,
                             std::span<const ItemRecord> items) {
  std::string html;
  html.reserve(PageStart.size() + PageEnd.size() + monsters.size() * 2200 +
               items.size() * 500);
  html += PageStart;
  html += "<header class=\"page\">\n<h1>ZT8 データ一覧</h1>\n<p>モンスター ";
  html += std::to_string(monsters.size());
  html += " 体・アイテム ";
  html += std::to_string(items.size());
  html +=
      " 個</p>\n<nav class=\"jump\"><a href=\"#monsters-section\">モンスター"
      "</a><a href=\"#items-section\">アイテム</a></nav>\n</header>\n<main>\n";
  MonsterTable(monsters, html);
  ItemTable(items, html);
  html += "</main>\n";
  html += PageEnd;
  return html;
}

}  // namespace zt8
