// The CSV exports, MonsterData.csv and ItemData.csv: the fields of the JSON
// exports as columns, one row per record in record order. RFC 4180: UTF-8
// with a byte order mark (so that spreadsheets read it as UTF-8), CRLF line
// ends, a header row.
#pragma once

#include <span>
#include <string>

#include "model/records.h"
#include "report/text_builder.h"

namespace zt8 {

// Each export is given whole, or written into `out` as it is made.

// Resistances become one column per label (炎 ... 光) holding the grade, the
// actions the columns action1, animation1 ... action8, animation8.
std::string RenderMonsterCsv(std::span<const MonsterRecord> monsters);
void RenderMonsterCsv(std::span<const MonsterRecord> monsters,
                      TextBuilder& out);

// The class lists become the report's mask text (勇戦・・・賢商遊盗), the
// flags 0 or 1, and a missing label an empty field.
std::string RenderItemCsv(std::span<const ItemRecord> items);
void RenderItemCsv(std::span<const ItemRecord> items, TextBuilder& out);

}  // namespace zt8
