// The JSON exports, MonsterData.json and ItemData.json: every field of every
// record, in record order, for programs to read. UTF-8, indented by two
// spaces, ending with a newline.
#pragma once

#include <span>
#include <string>

#include "model/records.h"

namespace zt8 {

// {"monsters": [...]}: one object per record.
std::string RenderMonsterJson(std::span<const MonsterRecord> monsters);

// {"items": [...]}: one object per record.
std::string RenderItemJson(std::span<const ItemRecord> items);

}  // namespace zt8
