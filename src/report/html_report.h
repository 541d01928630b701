// The page of both tables, ZT8Data.html.
#pragma once

#include <span>
#include <string>

#include "model/records.h"

namespace zt8 {

std::string RenderHtmlReport(std::span<const MonsterRecord> monsters,
                             std::span<const ItemRecord> items);

}  // namespace zt8
