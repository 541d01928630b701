// The JSON exports, MonsterData.json and ItemData.json: every field of every
// record, in record order, for programs to read. UTF-8, indented by two
// spaces, ending with a newline.
#pragma once

#include <span>
#include <string>

#include "model/records.h"
#include "report/text_builder.h"

namespace zt8 {

// Each export is given whole, or written into `out` as it is made.

// {"monsters": [...]}: one object per record.
std::string RenderMonsterJson(std::span<const MonsterRecord> monsters);
void RenderMonsterJson(std::span<const MonsterRecord> monsters,
                       TextBuilder& out);

// {"items": [...]}: one object per record.
std::string RenderItemJson(std::span<const ItemRecord> items);
void RenderItemJson(std::span<const ItemRecord> items, TextBuilder& out);

}  // namespace zt8
