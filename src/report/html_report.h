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

namespace zt8 {

std::string RenderHtmlReport(std::span<const MonsterRecord> monsters,
                             std::span<const ItemRecord> items);

}  // namespace zt8
