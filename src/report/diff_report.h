// What differs between two images (model/rom_diff.h), in four forms: a
// summary for people, JSON and CSV for programs, one page for a browser.
// Fields are named by their keys in JSON and CSV, by their headings (the
// key where a field has none) for people; values are those of the exports.
#pragma once

#include <string>

#include "model/rom_diff.h"
#include "model/rom_info.h"

namespace zt8 {

// The two files compared: the path as given, the size, the layout and the
// digests of each (RomInfo's file, size, layout and romDigests are read).
struct DiffFiles {
  const RomInfo& oldFile;
  const RomInfo& newFile;
};

// One line per changed field, in record order and then field order, e.g.
// "モンスター 0x003 ア: 攻撃力 730 → 800"; the record is named by its new
// name. Then one line per listed string, in number order, e.g.
// "文字列 12: ア → イ". UTF-8; empty when nothing of them changed.
std::string RenderChangeLines(const RomDiff& diff);

// A line of totals, then a line with each file's romHashes.sha1 and path.
std::string RenderDiffTotals(const DiffFiles& files, const RomDiff& diff);

// The change lines, a line saying so when the images differ only in bytes
// that are never listed, then the totals.
std::string RenderDiffText(const DiffFiles& files, const RomDiff& diff);

// ZT8Diff.json: the files, the changed records, the listed strings, the
// other bytes and the size change, keys in a fixed order. Ends with a line
// feed.
std::string RenderDiffJson(const DiffFiles& files, const RomDiff& diff);

// ZT8Diff.csv: one row per change, as the exports write CSV (UTF-8 with a
// BOM, CRLF): table,index,name,field,old,new; a listed string as
// "strings,NUMBER,,text,OLD,NEW".
std::string RenderDiffCsv(const RomDiff& diff);

// ZT8Diff.html: one self-contained page in the style of the data page.
std::string RenderDiffHtml(const DiffFiles& files, const RomDiff& diff);

}  // namespace zt8
