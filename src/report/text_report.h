// The two text reports, MonsterData.txt and ItemData.txt: one entry per
// record, in record order, each ending with an empty line.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "model/records.h"
#include "report/text_encoding.h"

namespace zt8 {

struct TextReport {
  std::string bytes;
  // Where each entry ends in `bytes`: a report cut short keeps whole entries.
  std::vector<std::size_t> entryEnds;
};

TextReport RenderMonsterText(std::span<const MonsterRecord> monsters,
                             TextEncoding encoding);
TextReport RenderItemText(std::span<const ItemRecord> items,
                          TextEncoding encoding);

}  // namespace zt8
