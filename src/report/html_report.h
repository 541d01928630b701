// The HTML export, ZT8Data.html: one self-contained page (UTF-8, no file or
// network beside it) with a table of the monsters (id "monsters") and one of
// the items (id "items") showing every field as the text reports do. The
// tables are plain HTML; a small inline script sorts a table by the column
// whose header is clicked and filters its rows by a name typed into the box
// above it.
#pragma once

#include <span>
#include <string>

#include "model/records.h"
#include "report/text_builder.h"

namespace zt8 {

// The page given whole, or written into `out` as it is made.
std::string RenderHtmlReport(std::span<const MonsterRecord> monsters,
                             std::span<const ItemRecord> items);
void RenderHtmlReport(std::span<const MonsterRecord> monsters,
                      std::span<const ItemRecord> items, TextBuilder& out);

}  // namespace zt8
